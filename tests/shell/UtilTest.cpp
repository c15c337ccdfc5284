#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "appcore/AppSignals.h"
#include "appcore/BusyLocker.h"
#include "appcore/UI.h"
#include "appcore/Util.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIPopup.h"
#include "support/TempDir.h"

using namespace vz;
using namespace vz::platform;

TEST(Util, SanitizeFileNameReplacesOnlyForbiddenCharacters) {
    // Each forbidden character is replaced on its own, so "//" gives two underscores. The string
    // with the zero byte needs its explicit length of 3, or it would end after the x.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a/b", "a_b"}, {"My song", "My song"}, {std::string("x\0y", 3), "x_y"}, {"//", "__"}, {"", ""}};
    for (auto& c : cases) EXPECT_EQ(Util::SanitizeFileName(c.in, "_"), c.out) << c.in;
}

TEST(Util, RoundAudioLengthToThreeDecimalsHalvesToEven) {
    // 0.0625 and 0.1875 are exact in binary, so they are true ties: 62.5 thousandths go to the
    // even 62, and 187.5 to the even 188. 2.9999 carries over into the whole part.
    struct Case {
        double in, out;
    } cases[] = {{1.23456, 1.235}, {4.0, 4.0}, {0.0625, 0.062}, {0.1875, 0.188}, {1.6, 1.6}, {2.9999, 3.0}};
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(Util::roundAudioLength(static_cast<float>(c.in)), static_cast<float>(c.out)) << c.in;
}

TEST(Util, LogLinesCarryExactPrefixes) {
    const size_t from = Log::lineCount();
    Util::DebugLog("hello");
    Util::DebugLogError("bad");
    // The mark appends the name of the enclosing function, which inside a GoogleTest case is
    // TestBody.
    VZ_DEBUG_MARK("TrackList");
    auto lines = Log::linesSince(from);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "I: #TKLOG: hello");
    EXPECT_EQ(lines[1], "E: #TKERR: bad");
    EXPECT_EQ(lines[2], "I: #TKMARK: TrackList#TestBody()");
}

TEST(Util, SplitLinesAtEveryCarriageReturnAndLineFeed) {
    // The pair \r\n counts as two breaks, which leaves an empty entry between the versions. Empty
    // input still gives one empty line, not an empty list.
    EXPECT_EQ(Util::splitLines("1.0.5\r\n1.0.6"), (std::vector<std::string>{"1.0.5", "", "1.0.6"}));
    EXPECT_EQ(Util::splitLines(""), (std::vector<std::string>{""}));
}

TEST(Util, FirstExistingFolderSkipsMissingOnes) {
    test::TempDir d("folders");
    std::filesystem::create_directories(d.path / "sdcard");
    // The first candidate was never created, so the search has to move on to the second. With no
    // match at all the result is an empty string.
    EXPECT_EQ(Util::firstExistingFolder({(d.path / "storage/emulated/0").string(),
                                         (d.path / "sdcard").string(), (d.path / "mnt").string()}),
              (d.path / "sdcard").string());
    EXPECT_EQ(Util::firstExistingFolder({(d.path / "none").string()}), "");
}

TEST(Util, VersionsComparePartByPartAsNumbers) {
    struct Case {
        const char *a, *b;
        // An empty value means that one side could not be read as a version. A missing part counts
        // as 0, so 1.0 equals 1.0.0, and 0.10 is above 0.9 because 10 is greater than 9. Suffixes,
        // prefixes, spaces, empty parts and a ten-digit number are refused.
        std::optional<int> order;  // of a against b
    } cases[] = {
        {"1.3", "1.2.10", 1}, {"1.2.10", "1.3", -1},   {"1.0.6", "1.0.5", 1}, {"1.0.5", "1.0.5", 0},
        {"1.0", "1.0.0", 0},  {"2", "1.99.99", 1},     {"0.10", "0.9", 1},    {"1.0-beta", "1.0", {}},
        {"", "1.0", {}},      {"1..2", "1.2", {}},     {"1.2.", "1.2", {}},   {" 1.2", "1.2", {}},
        {"1.2", "v1.2", {}},  {"1234567890", "1", {}},
    };
    for (auto& c : cases) EXPECT_EQ(Util::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(Util, AnUpdateIsAvailableOnlyForANewerReadableVersion) {
    test::TempDir d("versions");
    Prefs::open((d.path / "p.json").string());
    // The running version comes from the build: 0.1.0.
    struct Case {
        const char* stored;
        bool available;
        // An empty stored version is quietly no update, while text that cannot be read is no
        // update plus one log line.
        bool logged;
    } cases[] = {{"0.1.1", true, false},   {"0.10", true, false},   {"0.1.0", false, false},
                 {"0.1", false, false},    {"", false, false},      {"0.0.9", false, false},
                 {"garbage", false, true}, {"0.2-rc1", false, true}};
    for (auto& c : cases) {
        Prefs::setString(Util::REMOTE_VER_KEY, c.stored);
        const size_t from = Log::lineCount();
        EXPECT_EQ(Util::updateIsAvailable(), c.available) << c.stored;
        EXPECT_EQ(Log::linesSince(from).size(), c.logged ? 1u : 0u) << c.stored;
    }
}

TEST(Util, StoredDatesAreUtcIsoTextReadBackStrictly) {
    EXPECT_EQ(Util::formatStoredDateTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(Util::formatStoredDateTime(1798146309), "2026-12-24T21:05:09Z");
    EXPECT_EQ(Util::parseStoredDateTime("2026-12-24T21:05:09Z"), 1798146309);
    // The February row has the right shape but names a day that does not exist. The others fail on
    // the separator, order, missing Z, offset, single-digit month or trailing text.
    for (const char* bad : {"", "2026-12-24 21:05:09", "24.12.2026 21:05", "Thu Dec 24 21:05:09 2026",
                            "2026-02-31T00:00:00Z", "2026-12-24T21:05:09", "2026-12-24T21:05:09+01:00",
                            "2026-1-24T21:05:09Z", "2026-12-24T21:05:09Zjunk"})
        EXPECT_FALSE(Util::parseStoredDateTime(bad).has_value()) << bad;
}

TEST(Util, ADayIsADayWhateverTheTimeZoneAndAnUnreadableDateIsDue) {
    test::TempDir d("dates");
    Prefs::open((d.path / "p.json").string());
    // The zone belongs to the whole process, so it is remembered here and put back at the end. An
    // empty string stands for unset.
    const std::string tzBefore = std::getenv("TZ") ? std::getenv("TZ") : "";
    auto setTz = [](const char* tz) {
        setenv("TZ", tz, 1);
        // The C library is told to read the changed variable again.
        tzset();
    };
    setTz("America/New_York");
    Util::setClockOffsetForTests(0);
    Prefs::setString(Util::REMOTE_VER_KEY, "9.9.9");
    EXPECT_TRUE(Util::shouldShowUpdateProposal());
    Util::incrementUpdateProposals();
    // The user flies to Tokyo: an hour later is still an hour later.
    setTz("Asia/Tokyo");
    // The move puts local time more than half a day ahead, often on another date, yet only 3600
    // seconds have passed. The wait must go by elapsed time, not by the local calendar.
    Util::setClockOffsetForTests(3600);
    EXPECT_FALSE(Util::shouldShowUpdateProposal());
    Util::setClockOffsetForTests(86400);
    EXPECT_TRUE(Util::shouldShowUpdateProposal());

    // The count stands at 1 and the stored version is still newer, so neither keeps the proposal
    // from being due. An unreadable date has to count as due, with one log line saying so.
    for (const char* key : {Util::LAST_UPDATE_PROPOSAL_AT_KEY, Util::LAST_UPDATE_CHECK_AT_KEY}) {
        Prefs::setString(key, "24/12/2026 21:05");  // written under another locale
        const size_t from = Log::lineCount();
        // Converting one side to std::string compares the characters, not the addresses of two C
        // strings.
        const bool due = key == std::string(Util::LAST_UPDATE_CHECK_AT_KEY)
                             ? Util::shouldCheckUpdates()
                             : Util::shouldShowUpdateProposal();
        EXPECT_TRUE(due) << key;
        auto lines = Log::linesSince(from);
        ASSERT_EQ(lines.size(), 1u) << key;
        EXPECT_NE(lines[0].find("unreadable"), std::string::npos) << lines[0];
    }
    Util::setClockOffsetForTests(0);
    if (tzBefore.empty())
        unsetenv("TZ");
    else
        setenv("TZ", tzBefore.c_str(), 1);
    tzset();
}

TEST(Util, UpdateProposalAtMostDailyAndThreeTimes) {
    test::TempDir d("proposal");
    Prefs::open((d.path / "p.json").string());
    Prefs::setString(Util::REMOTE_VER_KEY, "9.9.9");
    Util::setClockOffsetForTests(0);
    std::vector<bool> shown;
    for (int day = 0; day < 6; ++day) {
        // Two checks a day, at 0 and 12 hours, give twelve results over the six days.
        for (int hour : {0, 12}) {
            Util::setClockOffsetForTests(day * 86400LL + hour * 3600LL);
            const bool due = Util::shouldShowUpdateProposal();
            // Recorded only when due, so a refused check neither moves the start of the wait nor
            // uses up one of the three proposals.
            if (due) Util::incrementUpdateProposals();
            shown.push_back(due);
        }
    }
    Util::setClockOffsetForTests(0);
    // Day 0 shows at hour 0, and hour 12 is too early. Days 1 and 2 repeat this at 24 and 48
    // hours, and from day 3 the count of 3 blocks every check.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true, false, false, false, false, false,
                                        false, false}));
    EXPECT_EQ(Prefs::getInt(Util::UPDATE_PROPOSALS_COUNT_KEY), 3);
}

namespace {
struct Listener : Component {
    int got = 0;
    void onEnable() override {
        whileEnabled(Signals::get<DropPattern>().connect([this] { ++got; }));
    }
};
}  // namespace

TEST(Signals, DisabledComponentsReceiveNothing) {
    Scene::clear();
    Signals::get<DropPattern>().dispatch();  // nobody listening
    Node* n = Node::create("L");
    auto* l = n->addComponent<Listener>();
    Signals::get<DropPattern>().dispatch();
    l->setEnabled(false);
    Signals::get<DropPattern>().dispatch();
    l->setEnabled(true);
    // The component itself is enabled again here, so it is the inactive node that must have led to
    // onDisable. Of the four dispatches only the second is counted.
    n->setActive(false);
    Signals::get<DropPattern>().dispatch();
    EXPECT_EQ(l->got, 1);
    Scene::clear();
}

TEST(BusyLocker, OverlappingHoldersReleaseOnlyAtTheLastUnlockAndUnpairedUnlocksDoNotStick) {
    Scene::clear();
    Node* busy = Node::createUI("BusyViewLocker", nullptr);
    busy->addComponent<UIPopup>("General", "BusyViewLocker");
    // The count is static, so a value left by an earlier test would shift every step below.
    BusyLocker::lockOperations = 0;
    BusyLocker::lockScreenBusy();
    BusyLocker::lockScreenBusy();
    // The count goes 1, 2 and back to 1 here, so one holder remains and the view stays up until
    // the next unlock.
    BusyLocker::unlockScreenBusy();
    EXPECT_TRUE(UI::busyViewShown());
    BusyLocker::unlockScreenBusy();
    EXPECT_FALSE(UI::busyViewShown());
    BusyLocker::unlockScreenBusy();  // unpaired
    EXPECT_EQ(BusyLocker::lockOperations, 0);
    EXPECT_FALSE(UI::busyViewShown());
    // Had the unpaired unlock left the count at -1, this lock would only bring it to 0. The view
    // has to appear at once, and a single unlock has to hide it again.
    BusyLocker::lockScreenBusy();
    EXPECT_TRUE(UI::busyViewShown());
    BusyLocker::unlockScreenBusy();
    EXPECT_FALSE(UI::busyViewShown());
    EXPECT_FALSE(BusyLocker::isBusy());
    Scene::clear();
}
