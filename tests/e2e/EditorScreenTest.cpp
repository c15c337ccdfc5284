// The editor screen end to end: view moves, the palette's taps, holds and scrolling, a pack that
// cannot be opened, and the second tutorial step's criterion.
#include <cmath>

#include "ScreensFixture.h"
#include "editor/camera/ScrollUpButton.h"
#include "editor/tiles/OneShotPlayingIndicator.h"
#include "palette/PatternTVCell.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/ScrollRect.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::TrackList::OneShotPlayingIndicator;
using orlenti::Vesmira::comp::TrackList::TrackList;
using vz::test::ScreensTest;

// Each case here begins inside the editor with pack 0 open. The helpers read live nodes and
// singletons at every call, so they hold nothing that could go stale when a view is rebuilt.
class EditorScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // A skip in the base set-up ends only that function, so it has to be checked here,
        // otherwise openEditor would run without the app.
        if (IsSkipped()) return;
        ASSERT_TRUE(openEditor(0));
    }
    Node& cameraNode() { return editor().node(); }
    // A quick flick over the middle of the grid (the middle of the screen, between the bars).
    void flick(Vec2 screenDelta) {
        // The path is split over six frames so that the input code sees movement, and the last
        // step (k = 6) already lands on the release point. The finger therefore does not jump when
        // it lifts.
        const Vec2 from{RenderSystem::screenWidth() * 0.5f, RenderSystem::screenHeight() * 0.42f};
        finger(InputEvent::Type::FingerDown, from);
        app->frames(1);
        for (int k = 1; k <= 6; ++k) {
            finger(InputEvent::Type::FingerMove, from + screenDelta * (k / 6.f));
            app->frames(1);
        }
        finger(InputEvent::Type::FingerUp, from + screenDelta);
        app->frames(1);
    }
    static PatternTVCell* patternCell(int r) {
        // Cells are looked up by row name at each call. A row with no node gives null, which the
        // width test relies on to skip it.
        Node* n = Node::findByPath("PatternsTV/Cell " + std::to_string(r));
        return n ? n->getComponent<PatternTVCell>() : nullptr;
    }
    static OneShotPlayingIndicator* oneShot() {
        // The editor holds the indicator under a more general type. The cast gives null if another
        // kind is installed, which the preview test checks first.
        return dynamic_cast<OneShotPlayingIndicator*>(editor().oneShotPlayingIndicator);
    }
};

TEST_F(EditorScreenTest, SwipeUpAndDownMoveTheViewAndTheScrollUpButtonFollows) {
    const float top = cameraNode().worldPosition().y;
    const float h = static_cast<float>(RenderSystem::screenHeight());
    flick({0, -0.3f * h});  // finger up: the view goes down towards row 0
    app->frames(30);
    const float down = cameraNode().worldPosition().y;
    EXPECT_LT(down, top - 1);
    EXPECT_NEAR(down, TrackList::I->camera.cameraBL.y, 1e-3);  // a long way: held at the bottom limit
    EXPECT_TRUE(editor().swipes().scrollUpButton->isShown());
    flick({0, 0.3f * h});
    app->frames(30);
    EXPECT_NEAR(cameraNode().worldPosition().y, top, 1e-3);
    EXPECT_FALSE(editor().swipes().scrollUpButton->isShown());

    flick({0, -0.3f * h});
    app->frames(30);
    ASSERT_TRUE(editor().swipes().scrollUpButton->isShown());
    tap("ScrollUpButton");
    EXPECT_FALSE(editor().swipes().scrollUpButton->isShown());
    app->frames(30);
    EXPECT_NEAR(cameraNode().worldPosition().y, top, 1e-3);
}

// A swipe up or down glides to other rows and leaves the play position where it was, also where
// the view cannot centre on it (near the start); it was moved to the screen's middle.
TEST_F(EditorScreenTest, ASwipeUpOrDownLeavesThePlayPositionWhereItWas) {
    const float h = static_cast<float>(RenderSystem::screenHeight());
    for (const int col : {0, 2}) {
        SCOPED_TRACE(col);
        TrackList::I->transport.seekToCol(col);
        app->frames(2);
        const float marker = TrackList::I->scene.iTransform.worldPosition().x;
        ASSERT_LT(marker, cameraNode().worldPosition().x - 0.5f);  // left of the screen's middle
        const float time = TrackList::I->playPosition.indicatorTimePos;
        for (const float dy : {-0.3f * h, 0.3f * h}) {
            flick({0, dy});
            EXPECT_TRUE(editor().swipes().cameraIsMoving());
            app->frames(30);
            EXPECT_FALSE(editor().swipes().cameraIsMoving());
            EXPECT_EQ(TrackList::I->scene.iTransform.worldPosition().x, marker);
            EXPECT_FLOAT_EQ(TrackList::I->playPosition.indicatorTimePos, time);
        }
    }
}

TEST_F(EditorScreenTest, ASideSwipeGlidesAlongTheGridAndMovesThePlayPositionWithIt) {
    const Vec3 start = cameraNode().worldPosition();
    const float s = TrackList::I->scene.mainCamera.orthographicSize;
    const float dragPx = 0.4f * RenderSystem::screenWidth();
    flick({-dragPx, 0});  // finger left: later columns come in
    EXPECT_TRUE(editor().swipes().cameraIsMoving());
    app->frames(150);
    EXPECT_FALSE(editor().swipes().cameraIsMoving());
    // The flick drags the view along first; the swipe then glides two half-heights further.
    const float dragged = dragPx / TrackList::I->scene.mainCamera.pixelsPerUnit();
    EXPECT_NEAR(cameraNode().worldPosition().x, start.x + dragged + 2 * s, 0.05);
    EXPECT_GT(TrackList::I->playPosition.indicatorTimePos, 0);

    // Past a limit (the view dragged beyond its edge) a side swipe does nothing.
    Vec3 outside = cameraNode().worldPosition();
    outside.x = TrackList::I->camera.cameraBL.x - 1.5f;
    cameraNode().setWorldPosition(outside);
    editor().swipes().SwipeLeft();
    editor().swipes().SwipeRight();
    EXPECT_FALSE(editor().swipes().cameraIsMoving());
    app->frames(5);
    EXPECT_NEAR(cameraNode().worldPosition().x, outside.x, 1e-4);
}

// A chip is drawn as long as its loop, 76 units a bar (less its margins); its cell, which takes
// the touches, is a finger wide at least (a one-bar chip's is wider than the chip).
TEST_F(EditorScreenTest, PatternChipsAreAsWideAsTheirLoopsAtSeventySixUnitsABar) {
    const int bar = editor().packChoice().currentPack()->barLength;
    int seen = 0;
    for (int r = 0; r < 6; ++r) {
        PatternTVCell* c = patternCell(r);
        if (!c) continue;
        ++seen;
        const double bars = c->audioPatternSO()->audioClip->lengthSeconds() * 1000.0 / bar;
        EXPECT_NEAR(c->mainImage->node().worldRect().w, bars * 76 - 2 * c->chipMargin, 0.01) << r;
        EXPECT_NEAR(c->node().worldRect().w, std::max(bars * 76, 144.0), 0.01) << r;
        EXPECT_NEAR(c->mainImage->node().worldRect().center().x, c->node().worldRect().center().x, 0.01) << r;
        EXPECT_NEAR(bars, std::round(bars), 0.01) << "loops are whole bars";
    }
    EXPECT_GE(seen, 4);
}

TEST_F(EditorScreenTest, TappingAPatternPreviewsItAndTappingAgainStops) {
    ASSERT_NE(oneShot(), nullptr);
    PatternTVCell* first = patternCell(0);
    tap("PatternsTV/Cell 0");
    // The press animation and the preview both start with the tap itself, so they are checked
    // before further frames run.
    EXPECT_TRUE(first->pressTween().isActive());
    EXPECT_LT(first->node().scale.x, 1);
    EXPECT_TRUE(oneShot()->isPlaying());
    app->frames(20);
    // An exact comparison: the animation has to finish on a scale of 1, not merely close to it.
    EXPECT_EQ(first->node().scale.x, 1);
    EXPECT_TRUE(first->indicator1->activeSelf());  // the level bars dance
    app->frames(40);
    // The measured level proves that sound really comes out, which the isPlaying flag alone would
    // not show.
    EXPECT_GT(Engine::instance().audio().lastSecondRms(), 0.01);
    tap("PatternsTV/Cell 0");
    EXPECT_FALSE(oneShot()->isPlaying());
    EXPECT_FALSE(first->indicator1->activeSelf());
    tap("PatternsTV/Cell 1");
    EXPECT_TRUE(oneShot()->isPlaying());
    // Compares the clip objects themselves, so the player must have switched from the first cell's
    // loop to the second's.
    EXPECT_EQ(oneShot()->oneShotAS->clip(), patternCell(1)->audioPatternSO()->audioClip);
}

TEST_F(EditorScreenTest, SelectingTheSameGroupAgainReloadsItFromTheStartAndStopsThePreview) {
    auto* patterns = PatternsTVController::I;
    patterns->tableView->setScrollPosition(120);
    tap("PatternsTV/Cell 3");
    ASSERT_TRUE(oneShot()->isPlaying());
    GroupTVCell* selected = editor().groupsTVController->selectedGroupsTVCell();
    tap("GroupsTV/Cell 0");
    EXPECT_EQ(editor().groupsTVController->selectedGroupsTVCell(), selected);
    EXPECT_TRUE(selected->isSelectedLook());
    EXPECT_EQ(patterns->tableView->scrollPosition(), 0);
    EXPECT_FALSE(oneShot()->isPlaying());
    tap("GroupsTV/Cell 2");
    EXPECT_FALSE(selected->isSelectedLook());
    EXPECT_EQ(patterns->currentPatternsGroup(), editor().packChoice().currentPack()->groups[2]);
}

TEST_F(EditorScreenTest, OnlyTheSelectingFingerDragsATileOutAndThePaletteIsLockedMeanwhile) {
    PatternTVCell* c = patternCell(0);
    // A finger that touched down elsewhere holds: no tile.
    const Vec2 elsewhere = at("PackTitle");
    // Finger 1 goes down on the title, so it is a live touch that this cell never received.
    Engine::instance().inject({InputEvent::Type::FingerDown, 1, elsewhere, {}});
    app->frames(30);
    // The next line dereferences this finger, so a missing one must end the test here.
    ASSERT_NE(Input::finger(1), nullptr);
    // Calls the hold handler directly, since a touch outside the cell would not be expected to
    // reach it. The cell itself has to turn the finger away.
    c->onHold(*Input::finger(1));
    EXPECT_TRUE(TrackList::I->allPresenters().empty());
    Engine::instance().inject({InputEvent::Type::FingerUp, 1, elsewhere, {}});
    app->frames(2);

    // The finger on the cell: a tile under it, the palette locked until it is let go.
    const Vec2 a = at("PatternsTV/Cell 0");
    finger(InputEvent::Type::FingerDown, a);
    app->frames(30);
    EXPECT_EQ(TrackList::I->allPresenters().size(), 1u);
    // With scrolling off, the finger's way to the grid moves the tile and not the list beneath it.
    EXPECT_FALSE(PatternsTVController::I->myScrollRect->enabled());
    const Vec2 b = cell(5, 8);
    for (int k = 1; k <= 10; ++k) {
        finger(InputEvent::Type::FingerMove, a + (b - a) * (k / 10.f));
        app->frames(1);
    }
    finger(InputEvent::Type::FingerUp, b);
    app->frames(2);
    EXPECT_TRUE(PatternsTVController::I->myScrollRect->enabled());
    EXPECT_EQ(tilesOnGrid(), 1);
}

TEST_F(EditorScreenTest, TheSecondTutorialStepNeedsAPatternOfEachTutorialMark) {
    // neon_trap asks for "DR" (drums, group 0) and "BS" (bass, group 2).
    EXPECT_FALSE(editor().packChoice().isSecondTutorialCompletionCriteriaReady());
    dragToCell("PatternsTV/Cell 0", 0, 10);
    EXPECT_FALSE(editor().packChoice().isSecondTutorialCompletionCriteriaReady());
    tap("GroupsTV/Cell 1");
    app->frames(2);
    dragToCell("PatternsTV/Cell 0", 0, 8);
    EXPECT_FALSE(editor().packChoice().isSecondTutorialCompletionCriteriaReady());
    tap("GroupsTV/Cell 2");
    app->frames(2);
    dragToCell("PatternsTV/Cell 0", 4, 8);
    EXPECT_EQ(tilesOnGrid(), 3);
    EXPECT_TRUE(editor().packChoice().isSecondTutorialCompletionCriteriaReady());
}

TEST_F(ScreensTest, APackTheServerDoesNotHaveReturnsToTheCatalogueUnlocked) {
    Log::setEcho(false);
    auto* genres = App::I->packSelector->packGenresController->genresScroller;
    genres->setScrollPosition(genres->rowStart(2));  // the "Pop" row
    app->frames(2);
    tap("GenreCell 2/PackInfoCell 1");
    EXPECT_EQ(editor().packChoice().currentPackInfo(), pack("zz_missing"));
    ASSERT_TRUE(app->until(
        [] {
            auto p = PopupManager::visiblePopups();
            return std::find(p.begin(), p.end(), "NoInternetDialog") != p.end();
        },
        3000));
    ASSERT_TRUE(
        app->until([] { return editor().packChoice().isChoosingPack() && !BusyLocker::isBusy(); }, 600));
    app->frames(10);
    EXPECT_EQ(editor().packChoice().currentPackInfo(), nullptr);
    EXPECT_FALSE(BusyLocker::isBusy());
    EXPECT_TRUE(visible("PackSelector"));
    EXPECT_FALSE(visible("TrackListEditorView"));
    Log::setEcho(true);
    // Once the popup is closed, another pack opens.
    tap("NoInternetDialog/OkButton");
    app->frames(20);
    genres->setScrollPosition(0);
    app->frames(2);
    ASSERT_TRUE(openPack(0));
    EXPECT_EQ(editor().packChoice().currentPackInfo(), pack("neon_trap"));
}

}  // namespace

TEST_F(EditorScreenTest, GoingBackDuringASideGlideLeavesThePlayPositionAtTheStart) {
    flick({-0.4f * RenderSystem::screenWidth(), 0});
    ASSERT_TRUE(editor().swipes().cameraIsMoving());
    app->frames(20);  // the glide takes 2 s: still running
    ASSERT_TRUE(backToCatalogue());
    app->frames(150);  // longer than the glide would have taken
    EXPECT_FALSE(editor().swipes().cameraIsMoving());
    ASSERT_TRUE(openPack(0));
    EXPECT_FLOAT_EQ(TrackList::I->playPosition.indicatorTimePos, 0);
    EXPECT_NEAR(TrackList::I->transport.myDirector->time(), 0, 1e-6);
}
