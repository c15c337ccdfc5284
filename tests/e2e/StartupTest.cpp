#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "appcore/BusyLocker.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneLoad.h"
#include "platform/services/Screen.h"
#include "platform/ui/PopupManager.h"
#include "shell/App.h"
#include "shell/Preloader.h"
#include "support/AppHarness.h"
#include "support/TempDir.h"

using namespace vz;
using namespace vz::platform;

namespace {

bool mainViewShown() {
    return App::I && App::I->mainCamera && App::I->mainCamera->farClipPlane == 100 &&
           !App::I->hider->activeSelf();
}

// Frames from the first frame until the App component exists.
int framesUntilApp(test::AppHarness& h) {
    int n = 0;
    while (!App::I && n < 100) {
        h.frames(1);
        ++n;
    }
    return n;
}

}  // namespace

TEST(Startup, LoaderActivatesMainAtNinetyPercentAndGoesThreeFramesAfterDone) {
    test::TempDir dir("startup");
    test::AppHarness h(dir.str());
    ASSERT_TRUE(h.launched);
    Node* loader = Node::findByPath("Loader");
    ASSERT_NE(loader, nullptr);
    auto* pre = loader->getComponent<Preloader>();
    Node* spinner = pre->loadingIndicator;
    h.frames(1);  // start: waits one frame
    EXPECT_EQ(pre->operation, nullptr);
    const float before = spinner->rotationZ;
    h.frames(1);
    EXPECT_FLOAT_EQ(spinner->rotationZ, before - 4.0f);  // a fixed step per frame
    ASSERT_NE(pre->operation, nullptr);
    auto op = pre->operation;
    Node* mainRoot = op->root();
    // Held back until the progress reached 0.9, then allowed one frame later.
    while (op->progress() < Preloader::SCENE_LOADING_LIMIT) {
        EXPECT_FALSE(op->allowSceneActivation);
        EXPECT_FALSE(mainRoot->activeSelf());
        h.frames(1);
    }
    EXPECT_FALSE(op->allowSceneActivation);
    h.frames(1);
    EXPECT_TRUE(op->allowSceneActivation);
    ASSERT_TRUE(h.until([&] { return op->isDone(); }, 10));
    EXPECT_TRUE(mainRoot->activeInHierarchy());
    // The loader sees the load complete in the frame it completes, and is destroyed at the
    // end of the third frame after it.
    NodeRef ref(loader);
    h.frames(2);
    EXPECT_TRUE(ref);
    h.frames(1);
    EXPECT_FALSE(ref);
}

TEST(Startup, FirstLaunchHandsOffOnceAndLaterLaunchesShowTheMainViewAfterThreeFrames) {
    test::TempDir dir("firstrun");
    int firstRunActions = 0;
    {
        test::AppHarness h(dir.str());
        framesUntilApp(h);
        ASSERT_NE(App::I, nullptr);
        App::I->welcomeDialogActionOnClose = [&] {
            ++firstRunActions;
            // The marker is stored after the action started, not before.
            EXPECT_FALSE(Prefs::hasKey("WDWS"));
        };
        EXPECT_FALSE(mainViewShown());
        h.frames(10);
        EXPECT_EQ(firstRunActions, 1);
        EXPECT_EQ(Prefs::getInt("WDWS"), 1);
        EXPECT_FALSE(mainViewShown());  // the tutorial shows it once its pack opened
        EXPECT_TRUE(PopupManager::visiblePopups().empty());
    }
    {
        test::AppHarness h(dir.str());
        framesUntilApp(h);
        ASSERT_NE(App::I, nullptr);
        App::I->welcomeDialogActionOnClose = [&] { ++firstRunActions; };
        // Start-up began in the frame the App woke (its start runs in that frame's update).
        EXPECT_TRUE(BusyLocker::isBusy());
        h.frames(2);
        EXPECT_FALSE(mainViewShown());
        h.frames(1);
        EXPECT_TRUE(mainViewShown());
        EXPECT_EQ(firstRunActions, 1);
        EXPECT_TRUE(PopupManager::visiblePopups().empty());
    }
}

TEST(Startup, TheScreenIsKeptAwake) {
    test::TempDir dir("awake");
    test::AppHarness h(dir.str());
    framesUntilApp(h);
    h.frames(2);
    EXPECT_TRUE(Screen::keptAwake());
}

// A --packs folder that is missing, empty or holds no pack list: the catalogue says what is wrong
// instead of a blank "CONTINUE WITH" card over empty rows.
TEST(Startup, APacksFolderWithoutPacksSaysWhatIsWrong) {
    test::TempDir dir("startup");
    std::filesystem::create_directories(dir.path / "empty");
    std::filesystem::create_directories(dir.path / "garbage");
    std::ofstream(dir.path / "garbage" / "packbox.json") << "\x89PNG not a pack list";
    struct Case {
        std::string packs;
        std::string says;
    } cases[] = {
        {(dir.path / "missing").string(), "does not exist"},
        {(dir.path / "empty").string(), "packbox.json is missing"},
        {(dir.path / "garbage").string(), "is not a pack list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packs);
        test::AppHarness h((dir.path / ("data-" + std::to_string(&c - cases))).string(),
                           "http://127.0.0.1:9/remote/", c.packs);
        ASSERT_TRUE(h.launched);
        ASSERT_TRUE(h.until([] { return Node::findByPath("GenreCell 0/EmptyHint/Text") != nullptr; }, 600));
        h.frames(10);
        auto* text = Node::findByPath("GenreCell 0/EmptyHint/Text")->getComponent<UIText>();
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->text.find("No sound packs"), std::string::npos) << text->text;
        EXPECT_NE(text->text.find(c.says), std::string::npos) << text->text;
        EXPECT_NE(text->text.find(c.packs), std::string::npos) << text->text;
        Node* last = Node::findByPath("LastPackButton");
        EXPECT_TRUE(last == nullptr || !last->activeInHierarchy()) << "a card naming no pack";
    }
}
