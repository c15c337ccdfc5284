#include "EditorFixture.h"
#include "editor/tiles/PatternPopup.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

namespace editortest {
namespace {

struct PopupTest : EditorFixture {
    // A tile of a custom length, registered without a database row.
    Tile* placeLoop(float seconds, int col, int row) {
        auto p = std::make_shared<Packs::AudioPatternSO>();
        p->audioClip = silence(seconds);
        p->patternMark = "L";
        p->groupName = "pk_long";
        Tile* t = grid->presenterTemplate.instantiate({0, 0, 0}, &grid->node());
        t->setAudioPattern(p);
        grid->dragging.dropPatternLogic(t, Vec3i{col, row, 0}, false);
        return t;
    }
    Vec2 buttonCentre(Button* b) {
        const Rect r = b->node().worldRect();
        return RenderSystem::canvasToScreen(r.center());
    }
    Vec2 popupCentre() {
        const Rect r = s.patternPopup->containerRT->worldRect();
        return RenderSystem::canvasToScreen(r.center());
    }
};

TEST_F(PopupTest, TopRowNearTheRightEdgeOpensBelowAndLeft) {
    Tile* t = place("pk_one", 7, 14);
    const Vec2 cell = screenOfCell(7, 14);
    tap(0, cell);
    frame(20);  // shown
    ASSERT_EQ(s.patternPopup->presenter(), t);
    auto* pp = s.patternPopup;
    EXPECT_FLOAT_EQ(pp->deltaUp.y, -90);  // half the popup's 180 units (a finger-high row of buttons)
    EXPECT_FLOAT_EQ(pp->deltaRight.x, 300);
    EXPECT_EQ(pp->delta_sp, (Vec2{-300, 90}));  // below and to the left
    EXPECT_LT(pp->properPosition.x, cell.x);
    EXPECT_GT(pp->properPosition.y, cell.y);
    EXPECT_NEAR(popupCentre().x, pp->properPosition.x, 0.5f);
    EXPECT_NEAR(popupCentre().y, pp->properPosition.y, 0.5f);
}

TEST_F(PopupTest, LowerRowsLeftSideOpensAboveAndRight) {
    setCamY(grid->camera.cameraBL.y);
    Tile* t = place("pk_one", 1, 1);
    tap(0, screenOfCell(1, 1));
    ASSERT_EQ(s.patternPopup->presenter(), t);
    auto* pp = s.patternPopup;
    EXPECT_EQ(pp->delta_sp, (Vec2{300, -90}));
    const Vec2 b = screenOf({1.5f, 1.5f});  // near the bar's right end (a one-bar tile)
    EXPECT_NEAR(pp->properPosition.x, b.x + 300, 0.5f);
    EXPECT_NEAR(pp->properPosition.y, b.y - 90, 0.5f);
}

TEST_F(PopupTest, LongTileSpanningTheScreenOpensAtTheLeftEdge) {
    Tile* t = placeLoop(16.f, 0, 12);  // 8 bars: from the left edge to near the right edge
    tap(0, screenOfCell(4, 12));
    frame(20);
    ASSERT_EQ(s.patternPopup->presenter(), t);
    // The position is the popup's centre, so 300 puts the left edge at 0 for a popup 600 wide.
    EXPECT_FLOAT_EQ(s.patternPopup->properPosition.x, 300);  // its left edge on the screen's
    EXPECT_NEAR(popupCentre().x - 300, 0, 0.5f);
}

TEST_F(PopupTest, StaysPutWhileAnimatingOutAndIsPlacedAfreshNextTime) {
    Tile* a = place("pk_one", 1, 12);
    place("pk_one", 6, 8);
    tap(0, screenOfCell(1, 12));
    frame(20);
    const Vec2 first = popupCentre();
    // Play (no preview player here) hides it; the view moves during the animation.
    tap(0, buttonCentre(s.patternPopup->playButton));
    EXPECT_FALSE(s.patternPopupView->isVisible());
    EXPECT_TRUE(s.patternPopupView->isAnimating());
    setCamX(camPos().x + 0.5f);
    frame(2);
    EXPECT_NEAR(popupCentre().x, first.x, 0.5f);
    EXPECT_EQ(grid->tilePopup.uiPatternPopup(), nullptr);  // the grid forgot it on hide
    frame(20);
    EXPECT_EQ(grid->presenterAt({1, 12, 0}), a);
    tap(0, screenOfCell(6, 8));
    EXPECT_NE(s.patternPopup->presenter(), a);
    EXPECT_GT(std::fabs(popupCentre().y - first.y), 100);
}

TEST_F(PopupTest, DuplicateFloatsUnplacedAndRemovingItStoresNothing) {
    Tile* a = place("pk_two", 2, 11);
    tap(0, screenOfCell(2, 11));
    frame(20);
    tap(0, buttonCentre(s.patternPopup->duplicateButton));
    frame(20);
    ASSERT_EQ(liveTiles(), 2u);
    // The original was placed first, so the copy is at index 1; the count asserted above makes
    // that index valid.
    Tile* copy = grid->allPresenters()[1];
    EXPECT_EQ(copy->audioPattern(), a->audioPattern());  // shared, not copied
    EXPECT_FALSE(copy->wasAlreadySuccesfullyDropped());
    const Vec3 pa = a->node().worldPosition(), pc = copy->node().worldPosition();
    EXPECT_NEAR(pc.x - pa.x, 0.3f, 1e-5);
    EXPECT_NEAR(pc.y - pa.y, 0.3f, 1e-5);
    EXPECT_NEAR(pc.z - pa.z, -1, 1e-5);
    // Duplicating adds a tile but no cell: the copy has not been dropped, so only the original is
    // stored.
    EXPECT_EQ(cellsOfComposition(), 1);
    // The copy lies over the original and nearer the camera: a tap reaches the copy.
    const Vec2 onCopy = screenOf({pc.x + 1.1f, pc.y + 0.3f});
    tap(0, onCopy);
    ASSERT_EQ(s.patternPopup->presenter(), copy);
    frame(20);
    tap(0, buttonCentre(s.patternPopup->removeButton));
    frame();
    EXPECT_EQ(liveTiles(), 1u);
    EXPECT_EQ(cellsOfComposition(), 1);
    EXPECT_EQ(grid->presenterAt({2, 11, 0}), a);
}

TEST_F(PopupTest, RemoveDeletesAPlacedTileAndMarksTheGridChanged) {
    place("pk_one", 3, 9);
    // Placing a tile may already have set the flag; clearing it makes the later check speak for
    // the removal alone.
    cp->trackListWasChanged(false);
    tap(0, screenOfCell(3, 9));
    frame(20);
    tap(0, buttonCentre(s.patternPopup->removeButton));
    frame();
    EXPECT_EQ(grid->presenterAt({3, 9, 0}), nullptr);
    EXPECT_EQ(cellsAt(3, 9), 0);
    EXPECT_TRUE(cp->trackListWasChanged());
    EXPECT_EQ(liveTiles(), 0u);
}

TEST_F(PopupTest, MissingPopupMakesTapsDoNothing) {
    place("pk_one", 3, 9);
    s.patternPopupView->node().destroy();
    frame();
    tap(0, screenOfCell(3, 9));
    EXPECT_EQ(grid->tilePopup.uiPatternPopup(), nullptr);
}

TEST_F(PopupTest, ClearAllConfirmation) {
    place("pk_one", 1, 1);
    place("pk_two", 5, 3);
    // A floating copy goes too.
    grid->presenterTemplate.instantiate({2, 2, 0}, &grid->node())->setAudioPattern(pattern("pk_one", 1));
    grid->tilePopup.confirmClearTrackList();
    frame(20);
    EXPECT_TRUE(s.clearPopupView->isVisible());
    tap(0, buttonCentre(s.clearPopup->cancelButton));
    frame(20);
    EXPECT_FALSE(s.clearPopupView->isVisible());
    EXPECT_EQ(cellsOfComposition(), 2);
    EXPECT_EQ(liveTiles(), 3u);

    grid->tilePopup.confirmClearTrackList();
    frame(20);
    tap(0, buttonCentre(s.clearPopup->confirmButton));
    frame(20);
    EXPECT_FALSE(s.clearPopupView->isVisible());
    EXPECT_EQ(cellsOfComposition(), 0);
    EXPECT_EQ(liveTiles(), 0u);
    EXPECT_TRUE(cp->trackListWasChanged());
}

}  // namespace
}  // namespace editortest
