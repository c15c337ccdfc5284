#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GatedPackServer.h"
#include "appcore/BusyLocker.h"
#include "appcore/Constants.h"
#include "appcore/UI.h"
#include "packs/AppContentCatalogue.h"
#include "packs/DownloadPackDialog.h"
#include "packs/PackBox.h"
#include "packs/PackFailedDialog.h"
#include "packs/PackLoader.h"
#include "palette/PackInfo.h"
#include "persistence/DBSingleton.h"
#include "persistence/Pattern.h"
#include "platform/content/PackFixture.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupManager.h"
#include "shell/App.h"
#include "support/AppHarness.h"
#include "support/FileSizeLimit.h"

using namespace vz;
using platform::Log;
using platform::PopupManager;
using platform::RoutineScheduler;

namespace {

// What one frame of a pack opening looked like to the user.
struct Sample {
    bool busy = false;
    bool dialog = false;
    float progress = 0;
};

struct Outcome {
    bool ready = false, failed = false, finished = false;
    int frames = 0;
    int readyAt = -1;
    std::vector<Sample> samples;
    AppContentCatalogue::Counts ops;  // catalogue operations the opening asked for
};

bool noInternetShown() {
    const auto v = PopupManager::visiblePopups();
    return std::find(v.begin(), v.end(), "NoInternetDialog") != v.end();
}

AppContentCatalogue::Counts since(const AppContentCatalogue::Counts& before) {
    const auto& now = AppContentCatalogue::counts();
    return {now.lookups - before.lookups, now.sizes - before.sizes, now.downloads - before.downloads,
            now.loads - before.loads};
}

class PackOpening : public ::testing::Test {
protected:
    test::TempDir tmp{"packs"};
    std::unique_ptr<test::PackFixture> fixture;
    std::unique_ptr<test::GatedPackServer> server;
    std::unique_ptr<test::AppHarness> app;
    std::vector<std::unique_ptr<so::PackInfo>> descriptors;  // live for the run, as the catalogue's do

    void SetUp() override {
        Log::setEcho(false);
        fixture = std::make_unique<test::PackFixture>(tmp.path / "server");
        fixture->buildPack("alpha");
        fixture->buildPack("beta", 2.0, 3);
        server = std::make_unique<test::GatedPackServer>(fixture->remote());
        ASSERT_TRUE(server->start());
        launch();
    }
    void TearDown() override {
        app.reset();
        server.reset();
        AppContentCatalogue::reset();
        Log::setEcho(true);
    }

    // A new run of the app on the same data directory.
    void launch() {
        app.reset();
        AppContentCatalogue::reset();
        app = std::make_unique<test::AppHarness>((tmp.path / "data").string(), server->baseUrl());
        ASSERT_TRUE(app->launched);
        ASSERT_TRUE(app->until(
            [] { return App::I && DBSingleton::I && DBSingleton::I->initialized && !BusyLocker::isBusy(); }));
    }

    // The descriptor the catalogue ships for a fixture pack.
    so::PackInfo& describe(const std::string& key, int loopsPerGroup = 2) {
        auto p = std::make_unique<so::PackInfo>();
        p->packName = key;
        p->title = key;
        p->groupNames = {key + "_drums", key + "_bass"};
        p->patternsCountInGroup = {loopsPerGroup, std::max(1, loopsPerGroup - 1)};
        p->coverSprite = platform::Image::solid(16, 16, 0x20a0f0ffu);
        descriptors.push_back(std::move(p));
        return *descriptors.back();
    }

    static DownloadPackDialog* dialog() { return vz::UI::getDialog<DownloadPackDialog>(); }

    // Opens a pack as the editor screen does: under the busy lock, one routine stepped frame by
    // frame until it ends. `eachFrame` runs after every frame.
    Outcome open(so::PackInfo& info, const std::function<void(const Outcome&)>& eachFrame = {}) {
        Outcome o;
        const auto before = AppContentCatalogue::counts();
        DownloadPackDialog* d = dialog();
        EXPECT_NE(d, nullptr);
        BusyLocker::lockScreenBusy();
        auto& sched = RoutineScheduler::main();
        const auto id = sched.start(nullptr, info.preparePack(
                                                 [&] {
                                                     o.ready = true;
                                                     o.readyAt = o.frames + 1;  // the frame running now
                                                 },
                                                 [&] { o.failed = true; }));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (id != 0 && sched.isRunning(id) && std::chrono::steady_clock::now() < until) {
            app->frames(1);
            ++o.frames;
            o.samples.push_back({vz::UI::busyViewShown(), d && d->isShown(), d ? d->progress() : 0});
            if (eachFrame) eachFrame(o);
            std::this_thread::sleep_for(std::chrono::microseconds(500));  // let the workers run
        }
        o.finished = id == 0 || !sched.isRunning(id);
        if (!o.finished) sched.stop(id);
        BusyLocker::unlockScreenBusy();
        o.ops = since(before);
        return o;
    }

    static bool dialogEverShown(const Outcome& o) {
        return std::any_of(o.samples.begin(), o.samples.end(), [](const Sample& s) { return s.dialog; });
    }
    static bool busyAlwaysShown(const Outcome& o) {
        return std::all_of(o.samples.begin(), o.samples.end(), [](const Sample& s) { return s.busy; });
    }
};

}  // namespace

TEST(DownloadSizeText, BytesKilobytesAndMegabytes) {
    EXPECT_EQ(DownloadPackDialog::sizeText(12), "12 bytes");
    EXPECT_EQ(DownloadPackDialog::sizeText(999), "999 bytes");
    EXPECT_EQ(DownloadPackDialog::sizeText(1000), "1 KB");
    EXPECT_EQ(DownloadPackDialog::sizeText(819'600), "820 KB");
    EXPECT_EQ(DownloadPackDialog::sizeText(4'912'345), "4.9 MB");
    EXPECT_EQ(DownloadPackDialog::sizeText(123'456'789), "123.5 MB");
}

TEST_F(PackOpening, AnUncachedPackDownloadsUnderTheDialogWithRisingProgressThenOpens) {
    so::PackInfo& alpha = describe("alpha");
    const std::string gated = "packs/alpha/loops/drums_2.ogg";
    server->hold(gated);
    int shownFrames = 0;
    Outcome o = open(alpha, [&](const Outcome& now) {
        const Sample& s = now.samples.back();
        // Let the held file go once the dialog has shown part of the download for a few frames.
        if (s.dialog && s.progress > 0 && ++shownFrames == 4) server->release(gated);
    });
    ASSERT_TRUE(o.finished);
    EXPECT_TRUE(o.ready);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.ops.lookups, 1);
    EXPECT_EQ(o.ops.sizes, 1);
    EXPECT_EQ(o.ops.downloads, 1);
    EXPECT_EQ(o.ops.loads, 1);

    // The busy view makes way for the dialog exactly while the dialog is up.
    ASSERT_TRUE(dialogEverShown(o));
    for (size_t i = 0; i < o.samples.size(); ++i)
        EXPECT_NE(o.samples[i].busy, o.samples[i].dialog) << "frame " << i + 1;
    std::vector<float> progress;
    for (const auto& s : o.samples)
        if (s.dialog) progress.push_back(s.progress);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LT(progress.front(), 1.0f);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }));
    EXPECT_GT(progress.back(), progress.front());
    EXPECT_FLOAT_EQ(dialog()->progress(), 1.0f);  // set once more when the download was done
    // Beside the percentage: how much the pack downloads.
    ASSERT_NE(dialog()->sizeLabel, nullptr);
    EXPECT_EQ(dialog()->sizeLabel->text.rfind("of ", 0), 0u) << dialog()->sizeLabel->text;
    EXPECT_EQ(dialog()->cover(), alpha.coverSprite);
    EXPECT_FALSE(dialog()->isShown());
    EXPECT_FALSE(vz::UI::busyViewShown());  // the opener's own lock is gone again

    ASSERT_TRUE(alpha.pack);
    EXPECT_FALSE(alpha.pack->notLoaded);
    EXPECT_EQ(alpha.pack->assetName, "alpha");
    EXPECT_EQ(alpha.pack->barLength, 2000);
    EXPECT_FLOAT_EQ(alpha.pack->barLengthSec(), 2.0f);
    EXPECT_EQ(alpha.pack->tutorialMarks, (std::vector<std::string>{"DR", "BS"}));
    ASSERT_EQ(alpha.pack->groups.size(), 2u);
    EXPECT_EQ(alpha.pack->groups[0]->assetName, "alpha_drums");
    EXPECT_EQ(alpha.pack->groups[0]->audioClips.size(), 2u);
    EXPECT_EQ(alpha.pack->groups[1]->groupName, "Bass Line");
    ASSERT_TRUE(alpha.myLocations);
    EXPECT_EQ(alpha.myLocations->front().internalId, "packs/alpha/manifest.json");
    EXPECT_TRUE(platform::RemoteContentCatalogue::isValid(alpha.ppHandle));
    // Every pattern of the pack has its row: the database step came first.
    EXPECT_EQ(
        DBSingleton::I->getIntByQuery(orm::Pattern::SELECT_PATTERNS_COUNT_IN_PACK, {std::string("alpha")}),
        3);
}

TEST_F(PackOpening, HeldContentIsReadyRightAfterTheDatabaseStepWithNoCatalogueWork) {
    so::PackInfo& alpha = describe("alpha");
    ASSERT_TRUE(open(alpha).ready);
    auto held = alpha.pack;
    held->notLoaded = true;
    const int requests = server->totalRequests();

    Outcome o = open(alpha);
    EXPECT_TRUE(o.ready);
    EXPECT_EQ(o.readyAt, 1);  // the database step's one frame, and no frame of waiting after it
    EXPECT_EQ(o.frames, 1);
    EXPECT_EQ(o.ops.total(), 0);
    EXPECT_EQ(server->totalRequests(), requests);
    EXPECT_EQ(alpha.pack, held);
    EXPECT_FALSE(held->notLoaded);
    EXPECT_FALSE(dialogEverShown(o));
}

TEST_F(PackOpening, SwitchingPacksReleasesTheOldOneAndGoingBackReloadsItFromTheCache) {
    so::PackInfo& alpha = describe("alpha");
    so::PackInfo& beta = describe("beta", 3);
    ASSERT_TRUE(open(alpha).ready);
    auto& drums = *alpha.pack->groups[0];
    drums.createPatternsIfEmpty();
    const int firstID = drums.patterns[0]->patternID;
    EXPECT_GT(firstID, 0);
    std::weak_ptr<const platform::AudioClip> alphaClip = drums.audioClips[0];
    std::weak_ptr<orlenti::Vesmira::Packs::PatternsGroupSO> alphaGroup = alpha.pack->groups[0];

    ASSERT_TRUE(open(beta).ready);
    alpha.unloadPack();  // what the editor does when another pack becomes current
    EXPECT_EQ(alpha.pack, nullptr);
    EXPECT_FALSE(platform::RemoteContentCatalogue::isValid(alpha.ppHandle));
    EXPECT_TRUE(alphaClip.expired()) << "the old pack's loops are still held";
    EXPECT_TRUE(alphaGroup.expired());
    alpha.unloadPack();  // nothing held: nothing to do

    const int loopRequests = server->requests("packs/alpha/loops/drums_1.ogg");
    Outcome back = open(alpha);
    EXPECT_TRUE(back.ready);
    EXPECT_FALSE(dialogEverShown(back));
    EXPECT_TRUE(busyAlwaysShown(back));
    EXPECT_EQ(back.ops.lookups, 0);  // the locations found once are kept
    EXPECT_EQ(back.ops.sizes, 1);
    EXPECT_EQ(back.ops.downloads, 0);
    EXPECT_EQ(back.ops.loads, 1);
    EXPECT_EQ(server->requests("packs/alpha/loops/drums_1.ogg"), loopRequests);
    ASSERT_TRUE(alpha.pack);
    EXPECT_FALSE(alpha.pack->notLoaded);
    EXPECT_TRUE(alpha.pack->groups[0]->patterns.empty());  // fresh groups
    alpha.pack->groups[0]->createPatternsIfEmpty();
    EXPECT_EQ(alpha.pack->groups[0]->patterns[0]->patternID, firstID);  // same rows as before
    EXPECT_TRUE(beta.pack);
}

TEST_F(PackOpening, ALaterRunOpensADownloadedPackWithoutTheDialog) {
    ASSERT_TRUE(open(describe("alpha")).ready);
    launch();
    so::PackInfo& again = describe("alpha");
    Outcome o = open(again);
    EXPECT_TRUE(o.ready);
    EXPECT_FALSE(dialogEverShown(o));
    EXPECT_TRUE(busyAlwaysShown(o));
    EXPECT_EQ(o.ops.lookups, 1);
    EXPECT_EQ(o.ops.downloads, 0);
    EXPECT_EQ(server->requests("packs/alpha/loops/drums_1.ogg"), 1);
}

TEST_F(PackOpening, AKeyWithNoLocationsFailsWithoutAskingForASizeAndIsLookedUpAgainNextTime) {
    so::PackInfo& ghost = describe("ghost");
    Outcome o = open(ghost);
    EXPECT_TRUE(o.failed);
    EXPECT_FALSE(o.ready);
    EXPECT_EQ(o.ops.lookups, 1);
    EXPECT_EQ(o.ops.sizes, 0);
    EXPECT_EQ(o.ops.downloads + o.ops.loads, 0);
    EXPECT_TRUE(noInternetShown());
    EXPECT_EQ(ghost.pack, nullptr);
    ASSERT_TRUE(ghost.myLocations);
    EXPECT_TRUE(ghost.myLocations->empty());

    PopupManager::hidePopup("NoInternetDialog", true);
    Outcome again = open(ghost);
    EXPECT_TRUE(again.failed);
    EXPECT_EQ(again.ops.lookups, 1);
}

TEST_F(PackOpening, AnEmptyPackNameEndsAfterTheDatabaseStepWithNeitherCallback) {
    so::PackInfo& nameless = describe("");
    Outcome o = open(nameless);
    EXPECT_TRUE(o.finished);
    EXPECT_FALSE(o.ready);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.ops.total(), 0);
    EXPECT_FALSE(noInternetShown());
}

TEST_F(PackOpening, ServerDownShowsTheNoConnectionDialogAndARetryWithTheServerBackSucceeds) {
    server->stop();
    so::PackInfo& alpha = describe("alpha");
    Outcome o = open(alpha);
    EXPECT_TRUE(o.failed);
    EXPECT_FALSE(o.ready);
    EXPECT_TRUE(noInternetShown());
    EXPECT_EQ(alpha.pack, nullptr);
    EXPECT_FALSE(dialogEverShown(o));

    PopupManager::hidePopup("NoInternetDialog", true);
    ASSERT_TRUE(server->start());
    Outcome retry = open(alpha);
    EXPECT_TRUE(retry.ready);
    EXPECT_FALSE(retry.failed);
    EXPECT_TRUE(dialogEverShown(retry));
    EXPECT_FALSE(noInternetShown());
    ASSERT_TRUE(alpha.pack);
    EXPECT_FALSE(alpha.pack->notLoaded);
}

// A server that holds the manifest: after five seconds of waiting the busy view offers Cancel,
// and Cancel ends the opening at once with nothing else said; the next opening works.
TEST_F(PackOpening, ALongWaitOnTheServerOffersCancelWhichGivesTheOpeningUp) {
    so::PackInfo& alpha = describe("alpha");
    const std::string manifest = fixture->manifestLocation("alpha");
    server->hold(manifest);
    double offeredAfter = -1;
    const double start = platform::Time::unscaledTime();
    Outcome o = open(alpha, [&](const Outcome&) {
        platform::Node* cancel = platform::Node::findByPath("BusyViewLocker/CancelButton");
        if (offeredAfter >= 0 || !cancel || !cancel->activeInHierarchy()) return;
        offeredAfter = platform::Time::unscaledTime() - start;
        cancel->getComponent<platform::Button>()->click();
    });
    server->release(manifest);
    EXPECT_TRUE(o.finished);
    EXPECT_GE(offeredAfter, BusyLocker::kOfferCancelAfterSec);
    EXPECT_LT(offeredAfter, BusyLocker::kOfferCancelAfterSec + 1);
    EXPECT_TRUE(o.failed);
    EXPECT_FALSE(o.ready);
    EXPECT_EQ(alpha.pack, nullptr);
    EXPECT_FALSE(noInternetShown());
    EXPECT_TRUE(PopupManager::visiblePopups().empty());
    EXPECT_GE(server->requests(manifest), 1);
    EXPECT_FALSE(BusyLocker::networkWaiting());

    EXPECT_FALSE(BusyLocker::networkCancelRequested());

    Outcome again = open(alpha);
    EXPECT_TRUE(again.ready);
    ASSERT_TRUE(alpha.pack);
}

// Every reason a pack did not open is read whole on its card: nothing cut off with an ellipsis.
TEST_F(PackOpening, EveryFailureMessageFitsItsCard) {
    auto* d = vz::UI::getDialog<PackFailedDialog>();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->messageText, nullptr);
    auto* label = dynamic_cast<platform::Label*>(d->messageText);
    ASSERT_NE(label, nullptr);
    using Kind = platform::Failure::Kind;
    std::vector<std::string> messages;
    for (Kind k : {Kind::Other, Kind::Network, Kind::Server, Kind::NoSpace, Kind::Storage})
        messages.push_back(PackLoader::messageFor(k));
    messages.push_back(PackLoader::mismatchMessage());
    for (const std::string& message : messages) {
        d->show(message);
        app->frames(30);
        const std::string shown = label->laidOutText();
        EXPECT_EQ(shown.find("\xE2\x80\xA6"), std::string::npos) << message << " is shown as: " << shown;
        std::string words = shown;
        std::replace(words.begin(), words.end(), '\n', ' ');
        std::string want = message;
        std::replace(want.begin(), want.end(), '\n', ' ');
        auto squeeze = [](std::string s) {
            s.erase(std::unique(s.begin(), s.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
                    s.end());
            return s;
        };
        EXPECT_EQ(squeeze(words), squeeze(want));
        d->hide();
        app->frames(30);
    }
}

TEST_F(PackOpening, ContentThatDoesNotMatchItsDescriptorIsRefusedWithAClearLogLine) {
    so::PackInfo& beta = describe("beta", 2);  // the server's beta has three drum loops
    const size_t from = Log::lineCount();
    Outcome o = open(beta);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(beta.pack, nullptr);
    // Not a connection problem: the user is told the pack itself could not be opened.
    EXPECT_FALSE(noInternetShown());
    auto* failed = vz::UI::getDialog<PackFailedDialog>();
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->isShown());
    EXPECT_EQ(failed->message(), PackLoader::mismatchMessage());
    EXPECT_FALSE(platform::RemoteContentCatalogue::isValid(beta.ppHandle));
    const auto lines = Log::linesSince(from);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("beta: its content does not match its descriptor: group beta_drums has 3 loops") !=
               std::string::npos;
    }));
}

// What the user is told depends on what went wrong; only a missing network reads "no connection".
TEST_F(PackOpening, EachKindOfFailureTellsTheUserWhatHappened) {
    const std::string loop = "packs/alpha/loops/drums_2.ogg";
    struct Case {
        const char* name;
        std::function<void()> before;      // ahead of the opening
        std::function<void()> whileShown;  // once, when the download dialog is up
        platform::Failure::Kind told;      // Network: the no-connection popup
    };
    std::unique_ptr<test::FileSizeLimit> fullDisk;
    const Case cases[] = {
        {"a loop that does not match its manifest",
         [&] {
             test::PackFixture::writeFile(fixture->packDir("alpha") / "loops/drums_2.ogg", "not the loop");
         },
         {},
         platform::Failure::Kind::Server},
        {"the disk fills up during the download", [&] { server->hold(loop); },
         [&] {
             fullDisk = std::make_unique<test::FileSizeLimit>(64);
             server->release(loop);
         },
         platform::Failure::Kind::NoSpace},
        {"the server goes away", [&] { server->stop(); }, {}, platform::Failure::Kind::Network},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        if (c.before) c.before();
        so::PackInfo& alpha = describe("alpha");
        bool fired = false;
        Outcome o = open(alpha, [&](const Outcome& now) {
            if (c.whileShown && !fired && now.samples.back().dialog) {
                fired = true;
                c.whileShown();
            }
        });
        fullDisk.reset();
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(alpha.pack, nullptr);
        auto* failed = vz::UI::getDialog<PackFailedDialog>();
        ASSERT_NE(failed, nullptr);
        const bool noConnection = c.told == platform::Failure::Kind::Network;
        EXPECT_EQ(noInternetShown(), noConnection);
        EXPECT_EQ(failed->isShown(), !noConnection);
        if (!noConnection) {
            EXPECT_EQ(failed->message(), PackLoader::messageFor(c.told));
        }
        fixture->buildPack("alpha");  // put right for the next case (the server's going is the last)
    }
}

TEST_F(PackOpening, ThePreviewAddressIsTheServerBaseWithThePackName) {
    EXPECT_EQ(so::PackInfo::getPreviewClipMP3URL("alpha"), server->baseUrl() + "alpha_preview.mp3");
    EXPECT_EQ(orlenti::Vesmira::Constants::REMOTE_URL_PREFIX, server->baseUrl());
}

// The content engineer's small build (scripts/build-content DIR --small): every shipped pack
// opens from its server.
TEST(SmallContentBuild, EveryShippedPackOpens) {
    const char* dir = std::getenv("VZ_CONTENT_SMALL");
    if (!dir || !*dir) GTEST_SKIP() << "VZ_CONTENT_SMALL is not set";
    test::TempDir tmp("packs_small");
    test::GatedPackServer server(std::filesystem::path(dir) / "remote");
    ASSERT_TRUE(server.start());
    AppContentCatalogue::reset();
    test::AppHarness app((tmp.path / "data").string(), server.baseUrl());
    ASSERT_TRUE(app.launched);
    ASSERT_TRUE(
        app.until([] { return DBSingleton::I && DBSingleton::I->initialized && !BusyLocker::isBusy(); }));
    auto box = so::PackBox::load((std::filesystem::path(dir) / "app").string());
    ASSERT_FALSE(box->packInfos.empty());
    so::PackInfo* previous = nullptr;
    for (auto& info : box->packInfos) {
        if (!info->isAvailable()) continue;
        bool ready = false, failed = false;
        auto& sched = RoutineScheduler::main();
        const auto id =
            sched.start(nullptr, info->preparePack([&] { ready = true; }, [&] { failed = true; }));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (sched.isRunning(id) && std::chrono::steady_clock::now() < until) app.frames(1);
        EXPECT_TRUE(ready) << info->packName;
        EXPECT_FALSE(failed) << info->packName;
        if (!ready) continue;
        ASSERT_EQ(info->pack->groups.size(), info->groupNames.size());
        for (size_t g = 0; g < info->groupNames.size(); ++g) {
            auto& group = *info->pack->groups[g];
            group.createPatternsIfEmpty();
            EXPECT_EQ(static_cast<int>(group.patterns.size()), info->patternsCountInGroup[g]);
            for (const auto& p : group.patterns) EXPECT_GT(p->patternID, 0);
        }
        if (previous) previous->unloadPack();
        previous = info.get();
    }
    AppContentCatalogue::reset();
}
