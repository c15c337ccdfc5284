// The tutorial end to end: a fresh data dir is a first start against the real content server;
// the tutorial pack opens by itself, the dialog shows its animation, and loops of the marked
// groups on the grid complete the second step.
#include "ScreensFixture.h"
#include "onboarding/FirstTutorialDialog.h"
#include "onboarding/SecondTutorialButton.h"
#include "onboarding/Tutorial.h"
#include "onboarding/TutorialAnimation.h"
#include "palette/PatternsGroupSO.h"
#include "scenes/SessionDump.h"

namespace vz::test {
namespace {

class TutorialTest : public ScreensTest {
protected:
    bool passesFirstStart() const override { return false; }

    static UIPopup& dialog() { return *PopupManager::get(FirstTutorialDialog::kClassName); }
    static FirstTutorialDialog& firstDialog() { return *dialog().node().getComponent<FirstTutorialDialog>(); }
    static Node* taskButton() { return Node::findByPath("TutorialButton"); }
    static bool taskButtonShown() { return taskButton() && taskButton()->activeInHierarchy(); }
    static bool mainViewShown() { return App::I && App::I->hider && !App::I->hider->activeSelf(); }
    // Palette row of the current pack's group with this mark.
    static int groupRow(const std::string& mark) {
        const auto& groups = editor().packChoice().currentPack()->groups;
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i]->mark == mark) return static_cast<int>(i);
        return -1;
    }
    void dropLoopOf(const std::string& mark, int col, int row) {
        const int g = groupRow(mark);
        ASSERT_GE(g, 0) << mark;
        tap("GroupsTV/Cell " + std::to_string(g));
        app->frames(2);
        dragToCell("PatternsTV/Cell 0", col, row);
    }
    // Runs the first start to its dialog and taps it away.
    void throughTheFirstDialog() {
        ASSERT_TRUE(app->until(
            [] { return dialog().isVisible() && !dialog().isAnimating() && !BusyLocker::isBusy(); }, 3000));
        app->frames(2);
        tap("FirstTutorialDialog/Step2Button");
        ASSERT_TRUE(app->until([] { return !dialog().isVisible() && !dialog().isAnimating(); }, 120));
    }
};

TEST_F(TutorialTest, FirstStartOpensTheTutorialPackAndItsAnimatedDialog) {
    EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_FIRST_DIALOG_VALUE);
    // The busy overlay says to wait while the tutorial pack opens behind the hidden main view.
    bool sawWaiting = false;
    ASSERT_TRUE(app->until(
        [&] {
            Node* waiting = Node::findByPath("BusyViewLocker/WaitingInfo");
            sawWaiting = sawWaiting || (BusyLocker::isBusy() && waiting && waiting->activeInHierarchy() &&
                                        !mainViewShown());
            return dialog().isVisible();
        },
        3000));
    EXPECT_TRUE(sawWaiting);
    EXPECT_EQ(editor().packChoice().currentPackInfo(), pack("neon_trap"));
    ASSERT_NE(editor().packChoice().currentPack(), nullptr);
    EXPECT_FALSE(editor().packChoice().currentPack()->notLoaded);

    // The button waits for the end of the show animation; then the film runs.
    ASSERT_NE(firstDialog().step2Button, nullptr);
    if (dialog().isAnimating()) {
        EXPECT_FALSE(firstDialog().step2Button->interactable);
    }
    ASSERT_TRUE(app->until([] { return !dialog().isAnimating() && !BusyLocker::isBusy(); }, 600));
    app->frames(2);
    EXPECT_TRUE(firstDialog().step2Button->interactable);
    EXPECT_TRUE(mainViewShown());
    ASSERT_NE(firstDialog().player, nullptr);
    EXPECT_TRUE(firstDialog().player->isPlaying());
    const Vec2 fingerBefore = firstDialog().player->finger->rect.anchoredPosition;
    app->frames(40);
    EXPECT_NE(firstDialog().player->finger->rect.anchoredPosition, fingerBefore);  // it moves
    EXPECT_FALSE(taskButtonShown());
    auto dump = scenes::SessionDump::build()["tutorial"];
    EXPECT_EQ(dump["state"], "FirstTutorial");
    EXPECT_EQ(dump["dialogShown"], true);

    const size_t from = Log::lineCount();
    tap("FirstTutorialDialog/Step2Button");
    ASSERT_TRUE(app->until([] { return !dialog().isVisible() && !dialog().isAnimating(); }, 120));
    const auto lines = Log::linesSince(from);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "I: analytics event tutorial_step_1.2"), lines.end());
    EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_SECOND_DIALOG_VALUE);
    EXPECT_TRUE(taskButtonShown());
    EXPECT_FALSE(firstDialog().player->isPlaying());
}

// A headless session taps the dialog's button as soon as it waited for it, then a group chip:
// the wait ends only when the button takes a touch (shown, not under the busy screen), so both
// taps do what they say at the first try.
TEST_F(TutorialTest, ASessionTapsTheDialogAwayAndThenAGroupChipEachAtTheFirstTry) {
    scenes::SessionScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse("wait until \"FirstTutorialDialog/Step2Button\" 30\n"
                     "tap \"FirstTutorialDialog/Step2Button\"\n"
                     "wait 1 seconds\n"
                     "tap \"GroupsTV/Cell 1\"\n"
                     "wait 0.5 seconds\n",
                     error))
        << error;
    ASSERT_EQ(script.run("", "", error), 0) << error;
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(paletteShows(editor().packChoice().currentPack()->groups[1]));
}

// A palette cell is found long before a touch can reach it: the first dialog lies over it.
TEST_F(TutorialTest, ASessionWaitsForACellUntilTheDialogOverItHasGone) {
    scenes::SessionScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse("wait until \"FirstTutorialDialog/Step2Button\" 30\n"
                     "wait until \"PatternsTV/Cell 0\" 0.5\n",
                     error))
        << error;
    EXPECT_EQ(script.run("", "", error), 2);
    EXPECT_NE(error.find("line 2: \"PatternsTV/Cell 0\" is covered by"), std::string::npos) << error;
    EXPECT_NE(error.find("FirstTutorialDialog"), std::string::npos) << error;
    ASSERT_TRUE(
        script.parse("tap \"FirstTutorialDialog/Step2Button\"\n"
                     "wait until \"PatternsTV/Cell 0\" 5\n",
                     error))
        << error;
    EXPECT_EQ(script.run("", "", error), 0) << error;
    EXPECT_FALSE(dialog().isVisible());
}

TEST_F(TutorialTest, TheTaskButtonFollowsTheTutorialPackAndCompletesOnTheMarkedGroups) {
    throughTheFirstDialog();
    ASSERT_TRUE(taskButtonShown());
    Node* notice = Node::findByPath("TutorialButton/Notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->activeSelf());
    tap("TutorialButton");
    app->frames(30);
    EXPECT_TRUE(visible("SecondTutorialDialog") || PopupManager::get("SecondTutorialDialog")->isVisible());
    EXPECT_FALSE(notice->activeSelf());
    tap("SecondTutorialDialog/OkButton");
    app->frames(30);

    // Another pack hides the button; the tutorial pack shows it again.
    ASSERT_TRUE(backToCatalogue());
    ASSERT_TRUE(openPack(1));
    ASSERT_EQ(editor().packChoice().currentPackInfo(), pack("sunny_pop"));
    EXPECT_FALSE(taskButtonShown());
    ASSERT_TRUE(backToCatalogue());
    ASSERT_TRUE(openPack(0));
    ASSERT_EQ(editor().packChoice().currentPackInfo(), pack("neon_trap"));
    EXPECT_TRUE(taskButtonShown());

    // neon_trap's marks: drums and bass. One of them is not enough.
    dropLoopOf("DR", 0, 10);
    app->frames(5);
    EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_SECOND_DIALOG_VALUE);
    Node* complete = &taskButton()->getComponent<SecondTutorialButton>()->completeImage->node();
    ASSERT_NE(complete, nullptr);
    EXPECT_FALSE(complete->activeSelf());
    const size_t from = Log::lineCount();
    dropLoopOf("BS", 4, 8);
    app->frames(2);
    EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_COMPLETE_VALUE);
    EXPECT_TRUE(complete->activeSelf());
    const auto lines = Log::linesSince(from);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "I: analytics event tutorial_step_2"), lines.end());
    // Faded out and gone about 3.5 s later.
    app->frames(60 * 3);
    EXPECT_NE(taskButton(), nullptr);
    app->frames(60 * 1);
    EXPECT_EQ(taskButton(), nullptr);

    // A restart: the tutorial pack no longer brings the button back.
    const std::string data = (tmp->path / "data").string();
    app.reset();
    app = std::make_unique<AppHarness>(data, server.url("remote/"), (tmp->path / "catalogue").string());
    ASSERT_TRUE(app->launched);
    ASSERT_TRUE(app->until([] {
        auto* e = comp::TrackListEditorMB::I;
        return e && e->packChoice().isChoosingPack() && !BusyLocker::isBusy() &&
               App::I->packSelector->isReady();
    }));
    app->frames(20);
    EXPECT_FALSE(dialog().isVisible());
    ASSERT_TRUE(openPack(0));
    EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_COMPLETE_VALUE);
    EXPECT_FALSE(taskButtonShown());
}

// The tutorial pack's card is far down the catalogue (in a row of its own below the rows in view,
// not among the new packs), so the page has not made it: the first start opens the pack anyway.
class TutorialPackOutOfViewTest : public TutorialTest {
protected:
    void editCatalogue(const fs::path& packbox) override {
        std::ifstream in(packbox);
        auto box = nlohmann::json::parse(in);
        for (auto& p : box["packs"])
            if (p["hasTutorial"] == true) {
                p["isNew"] = false;
                p["genre"] = "Zydeco";
            }
        std::ofstream(packbox) << box.dump(2);
    }
};

TEST_F(TutorialPackOutOfViewTest, TheFirstStartOpensTheTutorialPackWhoseCardIsNotMade) {
    ASSERT_TRUE(app->until([] { return dialog().isVisible(); }, 3000));
    ASSERT_NE(editor().packChoice().currentPackInfo(), nullptr);
    EXPECT_TRUE(editor().packChoice().currentPackInfo()->hasTutorial);
    for (auto* card : wdgt::PackSelector::cards())
        EXPECT_FALSE(card->packInfo() && card->packInfo()->hasTutorial) << "the card was made after all";
}

// A catalogue without a tutorial pack: the first start gives the screen back at once.
class NoTutorialPackTest : public TutorialTest {
protected:
    void editCatalogue(const fs::path& packbox) override {
        std::ifstream in(packbox);
        auto box = nlohmann::json::parse(in);
        for (auto& p : box["packs"]) p["hasTutorial"] = false;
        std::ofstream(packbox) << box.dump(2);
    }
};

TEST_F(NoTutorialPackTest, TheFirstStartEndsOnAUsableCatalogue) {
    ASSERT_TRUE(app->until([] { return mainViewShown() && !App::I->tutorial->isOpeningFirstPack(); }, 600));
    app->frames(10);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(editor().packChoice().currentPackInfo(), nullptr);
    EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_FIRST_DIALOG_VALUE);
    EXPECT_TRUE(openPack(1));
}

// The tutorial pack is one the server does not have: it fails to open.
class MissingTutorialPackTest : public TutorialTest {
protected:
    void editCatalogue(const fs::path& packbox) override {
        std::ifstream in(packbox);
        auto box = nlohmann::json::parse(in);
        for (auto& p : box["packs"]) p["hasTutorial"] = p["packName"] == "zz_missing";
        std::ofstream(packbox) << box.dump(2);
    }
};

TEST_F(MissingTutorialPackTest, AFailedTutorialPackGivesTheCatalogueBack) {
    Log::setEcho(false);
    ASSERT_TRUE(app->until([] { return mainViewShown() && !App::I->tutorial->isOpeningFirstPack(); }, 3000));
    Log::setEcho(true);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_FIRST_DIALOG_VALUE);
    if (PopupManager::get("NoInternetDialog")->isVisible()) {
        tap("NoInternetDialog/OkButton");
        app->frames(20);
    }
    ASSERT_TRUE(
        app->until([] { return editor().packChoice().isChoosingPack() && !BusyLocker::isBusy(); }, 600));
    app->frames(20);
    EXPECT_TRUE(openPack(0));
}

// A first start with no connection: the tutorial pack cannot come.
class OfflineFirstStartTest : public TutorialTest {
protected:
    void beforeLaunch() override { server.stop(); }
    // The first start gave up on the tutorial pack and said so, with a Retry.
    void expectNoConnectionOffered() {
        ASSERT_TRUE(app->until([] { return !App::I->tutorial->isOpeningFirstPack(); }, 3000));
        ASSERT_TRUE(app->until([] { return PopupManager::get("NoInternetDialog")->isVisible(); }, 600));
        app->frames(20);
        EXPECT_FALSE(dialog().isVisible());
        EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_FIRST_DIALOG_VALUE);
        Node* retry = Node::findByPath("NoInternetDialog/RetryButton");
        ASSERT_NE(retry, nullptr);
        EXPECT_TRUE(retry->activeInHierarchy());
        EXPECT_NE(Node::findByPath("NoInternetDialog/OkButton"), nullptr);
    }
};

// The connection comes back and Retry opens the tutorial pack: its dialog shows then.
TEST_F(OfflineFirstStartTest, RetryOpensTheTutorialPackAndItsDialog) {
    Log::setEcho(false);
    expectNoConnectionOffered();
    Log::setEcho(true);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(app->until(
        [] {
            return editor().packChoice().isChoosingPack() && !editor().packChoice().packSelectorViewIsBusy();
        },
        600));
    tap("NoInternetDialog/RetryButton");
    ASSERT_TRUE(app->until(
        [] { return dialog().isVisible() && !dialog().isAnimating() && !BusyLocker::isBusy(); }, 3000))
        << "the tutorial's dialog did not come with the pack";
    EXPECT_TRUE(editor().packChoice().currentPackInfo()->hasTutorial);
    EXPECT_FALSE(PopupManager::get("NoInternetDialog")->isVisible());
    app->frames(2);
    tap("FirstTutorialDialog/Step2Button");
    ASSERT_TRUE(app->until([] { return !dialog().isVisible() && !dialog().isAnimating(); }, 120));
    EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_SECOND_DIALOG_VALUE);
}

// OK, and the app closed; the next start, online, is the first that can open the tutorial pack:
// the tutorial shows there, as on a first start.
TEST_F(OfflineFirstStartTest, TheNextStartThatCanOpenThePackShowsTheTutorial) {
    Log::setEcho(false);
    expectNoConnectionOffered();
    Log::setEcho(true);
    tap("NoInternetDialog/OkButton");
    app->frames(20);
    app.reset();
    AppContentCatalogue::reset();
    ASSERT_TRUE(server.start());
    app = std::make_unique<test::AppHarness>((tmp->path / "data").string(), server.url("remote/"),
                                             (tmp->path / "catalogue").string());
    ASSERT_TRUE(app->launched);
    ASSERT_TRUE(
        app->until([] { return PopupManager::get(FirstTutorialDialog::kClassName) != nullptr; }, 600));
    throughTheFirstDialog();
    EXPECT_TRUE(editor().packChoice().currentPackInfo()->hasTutorial);
    EXPECT_EQ(Tutorial::state(), Tutorial::TUTORIAL_SECOND_DIALOG_VALUE);
}

}  // namespace
}  // namespace vz::test
