#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIPopup.h"
#include "appcore/AppSignals.h"
#include "appcore/BusyLocker.h"
#include "appcore/UI.h"
#include "shell/Util.h"
#include "support/AppHarness.h"

using namespace vz;
using namespace vz::platform;

TEST(Util, SanitizeFileNameReplacesOnlyForbiddenCharacters) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a/b", "a_b"}, {"My song", "My song"}, {std::string("x\0y", 3), "x_y"}, {"//", "__"}, {"", ""}};
    for (auto& c : cases) EXPECT_EQ(Util::SanitizeFileName(c.in, "_"), c.out) << c.in;
}

TEST(Util, RoundAudioLengthToThreeDecimalsHalvesToEven) {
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
    VZ_DEBUG_MARK("TrackList");
    auto lines = Log::linesSince(from);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "I: #TKLOG: hello");
    EXPECT_EQ(lines[1], "E: #TKERR: bad");
    EXPECT_EQ(lines[2], "I: #TKMARK: TrackList#TestBody()");
}

TEST(Util, SplitLinesAtEveryCarriageReturnAndLineFeed) {
    EXPECT_EQ(Util::splitLines("1.0.5\r\n1.0.6"), (std::vector<std::string>{"1.0.5", "", "1.0.6"}));
    EXPECT_EQ(Util::splitLines(""), (std::vector<std::string>{""}));
}

TEST(Util, FirstExistingFolderSkipsMissingOnes) {
    test::TempDir d("folders");
    std::filesystem::create_directories(d.path / "sdcard");
    EXPECT_EQ(Util::firstExistingFolder({(d.path / "storage/emulated/0").string(),
                                         (d.path / "sdcard").string(), (d.path / "mnt").string()}),
              (d.path / "sdcard").string());
    EXPECT_EQ(Util::firstExistingFolder({(d.path / "none").string()}), "");
}

TEST(Util, VersionsCompareAsTheirDigits) {
    test::TempDir d("versions");
    Prefs::open((d.path / "p.json").string());
    long long n = 0;
    EXPECT_TRUE(Util::versionNumber("1.2.10", n));
    EXPECT_EQ(n, 1210);
    EXPECT_FALSE(Util::versionNumber("1.0-beta", n));
    EXPECT_FALSE(Util::versionNumber("", n));
    // The running version comes from the build (0.1.0 -> 10).
    struct Case {
        const char* stored;
        bool available;
    } cases[] = {{"0.1.1", true},  {"0.1.0", false},   {"", false},
                 {"0.0.9", false}, {"garbage", false}, {"1.0", false}};
    for (auto& c : cases) {
        Prefs::setString(Util::REMOTE_VER_KEY, c.stored);
        EXPECT_EQ(Util::updateIsAvailable(), c.available) << c.stored;
    }
}

TEST(Util, UpdateProposalAtMostDailyAndThreeTimes) {
    test::TempDir d("proposal");
    Prefs::open((d.path / "p.json").string());
    Prefs::setString(Util::REMOTE_VER_KEY, "9.9.9");
    Util::setClockOffsetForTests(0);
    std::vector<bool> shown;
    for (int day = 0; day < 6; ++day) {
        for (int hour : {0, 12}) {
            Util::setClockOffsetForTests(day * 86400LL + hour * 3600LL);
            const bool due = Util::shouldShowUpdateProposal();
            if (due) Util::incrementUpdateProposals();
            shown.push_back(due);
        }
    }
    Util::setClockOffsetForTests(0);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true, false, false, false, false, false,
                                        false, false}));
    EXPECT_EQ(Prefs::getInt(Util::UPDATE_PROPOSALS_COUNT_KEY), 3);
}

namespace {
struct Listener : Component {
    int got = 0;
    HandlerId id = 0;
    void onEnable() override {
        id = Signals::get<DropPattern>().add([this] { ++got; });
    }
    void onDisable() override { Signals::get<DropPattern>().remove(id); }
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
    n->setActive(false);
    Signals::get<DropPattern>().dispatch();
    EXPECT_EQ(l->got, 1);
    Scene::clear();
}

TEST(BusyLocker, OverlappingHoldersReleaseOnlyAtTheLastUnlockAndUnpairedUnlocksDoNotStick) {
    Scene::clear();
    Node* busy = Node::createUI("BusyViewLocker", nullptr);
    busy->addComponent<UIPopup>("General", "BusyViewLocker");
    BusyLocker::lockOperations = 0;
    BusyLocker::lockScreenBusy();
    BusyLocker::lockScreenBusy();
    BusyLocker::unlockScreenBusy();
    EXPECT_TRUE(UI::busyViewShown());
    BusyLocker::unlockScreenBusy();
    EXPECT_FALSE(UI::busyViewShown());
    BusyLocker::unlockScreenBusy();  // unpaired
    EXPECT_EQ(BusyLocker::lockOperations, 0);
    EXPECT_FALSE(UI::busyViewShown());
    BusyLocker::lockScreenBusy();
    EXPECT_TRUE(UI::busyViewShown());
    BusyLocker::unlockScreenBusy();
    EXPECT_FALSE(UI::busyViewShown());
    EXPECT_FALSE(BusyLocker::isBusy());
    Scene::clear();
}
