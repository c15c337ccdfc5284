// The reminders: their text, what every start leaves pending (on the desktop's real store in the
// data folder), what falls due and when, and a store that cannot be read (the
// running app's: tests/e2e/RemindersTest.cpp).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "onboarding/NotificationManager.h"
#include "platform/core/Log.h"
#include "platform/services/LocalNotifications.h"

using namespace vz;
using platform::LocalNotifications;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder and a clock it moves by hand. The stores made here read
// the time through a callback on now_, so setting now_ later also moves stores that already exist;
// they must not outlive the fixture, which the callback points back to.
class Reminders : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vz_reminders_XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the writable buffer of a string. The
        // path is kept only once the folder exists.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir_ = pattern;
        platform::Log::setEcho(false);
    }
    void TearDown() override {
        platform::Log::setEcho(true);
        // With an error code the removal cannot throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A start at `now` (epoch seconds) on the same store.
    std::unique_ptr<LocalNotifications> start(int64_t at) {
        now_ = at;
        auto s = std::make_unique<LocalNotifications>(file(), [this] { return now_; });
        // The result is ignored on purpose of use: a start on an unreadable store must still go on
        // to schedule.
        s->initialise();
        NotificationManager::scheduleReminders(*s);
        return s;
    }
    std::string file() const { return (dir_ / "reminders.json").string(); }

    fs::path dir_;
    int64_t now_ = 0;
};

constexpr int64_t kDay = NotificationManager::kDay;
constexpr int64_t kT0 = 1'800'000'000;  // a start, in epoch seconds

TEST(NotificationText, TheFirstLineIsTheTitleAndTheOthersJoinedAreTheBody) {
    struct Case {
        const char* text;
        const char* title;
        const char* body;
    };
    // A newline, a carriage return or the pair ends a line, and the body's lines are joined with
    // nothing between them, not even a space.
    const Case cases[] = {
        {"Your beat is waiting\nA few loops\nand a tap", "Your beat is waiting", "A few loopsand a tap"},
        {"Title\r\nfirst\r\nsecond", "Title", "firstsecond"},
        {"Title\rfirst\rsecond", "Title", "firstsecond"},
        {"notif_01", "notif_01", ""},  // a missing localisation: the key as the title
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const auto n = NotificationManager::CreateNotification(c.text);
        EXPECT_EQ(n.title, c.title) << c.text;
        EXPECT_EQ(n.body, c.body) << c.text;
    }
}

TEST_F(Reminders, TwoStartsWithinAnHourLeaveExactlyThreeCountedFromTheLast) {
    start(kT0);
    auto second = start(kT0 + 1800);
    ASSERT_EQ(second->pending().size(), 3u);
    // A second store on the same file shows that the reminders were written to disk and not just
    // held in memory.
    LocalNotifications reread(file(), [this] { return now_; });
    ASSERT_TRUE(reread.initialise());
    ASSERT_EQ(reread.pending().size(), 3u);
    // Leftovers of the first start would give more than three entries, or due times 1800 seconds
    // too early.
    const int64_t delays[] = {1 * kDay, 3 * kDay, 7 * kDay};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(reread.pending()[i].dueAt, kT0 + 1800 + delays[i]) << i;
    EXPECT_EQ(reread.pending()[2].repeatEvery, 7 * kDay);
    EXPECT_EQ(reread.pending()[0].repeatEvery, 0);
}

TEST_F(Reminders, ThoseDueAreTakenOnceAndTheWeeklyOneComesBack) {
    auto s = start(kT0);
    // One second before the due time nothing is taken; at that very second the reminder is, so the
    // limit is inclusive.
    now_ = kT0 + kDay - 1;
    EXPECT_TRUE(s->takeDue().empty());
    now_ = kT0 + kDay;
    auto due = s->takeDue();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].dueAt, kT0 + kDay);
    EXPECT_EQ(s->pending().size(), 2u);
    EXPECT_TRUE(s->takeDue().empty());  // shown once

    // The 3-day reminder and the weekly one are due. The weekly one's times are days 7, 14, 21, 28
    // and 35: the four missed ones count as one, and day 35 is the first after day 30.
    now_ = kT0 + 30 * kDay;  // away for weeks: each once, the weekly one at its next time
    due = s->takeDue();
    EXPECT_EQ(due.size(), 2u);
    ASSERT_EQ(s->pending().size(), 1u);
    EXPECT_EQ(s->pending()[0].dueAt, kT0 + 35 * kDay);
    LocalNotifications reread(file(), [this] { return now_; });
    ASSERT_TRUE(reread.initialise());
    ASSERT_EQ(reread.pending().size(), 1u);
    EXPECT_EQ(reread.pending()[0].dueAt, kT0 + 35 * kDay);
}

TEST_F(Reminders, AStoreThatCannotBeReadIsReplacedByTheNextStart) {
    // These are no JSON, a list of the wrong type, and an entry whose title is a number. Each
    // round overwrites the file, and the temporary stream closes at the end of its statement,
    // before the start reads it.
    for (const char* text : {"not json", "{\"pending\": 3}", "{\"pending\": [{\"title\": 1}]}"}) {
        std::ofstream(file()) << text;
        auto s = start(kT0);
        EXPECT_EQ(s->pending().size(), 3u) << text;
        LocalNotifications reread(file(), [this] { return now_; });
        EXPECT_TRUE(reread.initialise()) << text;
        EXPECT_EQ(reread.pending().size(), 3u) << text;
    }
}

}  // namespace
