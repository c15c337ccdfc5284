#include "EditorFixture.h"
#include "appcore/AppSignals.h"
#include "editor/grid/DashGridRenderer.h"

namespace editortest {
namespace {

using DropRule = EditorFixture;

TEST_F(DropRule, GridStartUpBuildsCellsCornersAndTheStartView) {
    auto* g = grid->dashGrid;
    EXPECT_EQ(g->size(), (Vec3i{149, 15, 1}));
    EXPECT_EQ(g->getTile({0, 0, 0}), tl::DashGridRenderer::DASH_TILE);
    EXPECT_EQ(g->getTile({148, 13, 0}), tl::DashGridRenderer::DASH_TILE);
    EXPECT_EQ(g->getTile({0, 14, 0}), tl::DashGridRenderer::VOICE_DASH_TILE);
    EXPECT_EQ(g->getTile({148, 14, 0}), tl::DashGridRenderer::VOICE_DASH_TILE);
    EXPECT_EQ(grid->gridBL_pos, (Vec3{0, 0, 0}));
    EXPECT_EQ(grid->gridTR_pos, (Vec3{149, 15, 0}));
    // The view starts at the top-left: column 0 at the screen's left edge, row 14 right under
    // the headers that hang from the top bar.
    EXPECT_NEAR(screenOf({0, 0}).x, 0, 0.5f);
    const float headerBottomPx = 220 + grid->camera.headerDeltaY * cam().pixelsPerUnit();
    EXPECT_NEAR(screenOf({0, 15}).y, headerBottomPx, 0.5f);
    EXPECT_EQ(camPos(), grid->camera.cameraTL);
    EXPECT_TRUE(grid->camera.isCameraInBounds(camPos()));
    EXPECT_FLOAT_EQ(grid->playPosition.initialIndicatorPos.x, 0);
    EXPECT_FLOAT_EQ(grid->playPosition.initialIndicatorPos.y, 15);
}

TEST_F(DropRule, FourBarLoopAgainstATwoBarTileAtThirteenByFingers) {
    struct Case {
        int col;
        bool accepted;
    } cases[] = {{9, true}, {10, false}, {14, false}, {15, true}};
    for (auto c : cases) {
        Tile* blocker = place("pk_two", 13, 6);
        look(12, 6);
        const int before = cellsOfComposition();
        Vec2 start = screenOfCell(11, 2);
        Tile* t = dragFromPalette(0, "pk_four", start);
        EXPECT_EQ(grid->dragging.draggingFromPaletteCount(), 1);
        const Vec2 target = fingerForPaletteTile("pk_four", c.col, 6);
        glide(0, start, target, 10);
        EXPECT_EQ(grid->dashGrid->worldToCell(t->node().worldPosition()), (Vec3i{c.col, 6, 0})) << c.col;
        up(0, target);
        frame();
        EXPECT_EQ(grid->dragging.draggingFromPaletteCount(), 0);
        if (c.accepted) {
            EXPECT_EQ(grid->presenterAt({c.col, 6, 0}), t) << c.col;
            EXPECT_EQ(cellsAt(c.col, 6), 1);
            EXPECT_EQ(cellsOfComposition(), before + 1);
            EXPECT_TRUE(t->wasAlreadySuccesfullyDropped());
            EXPECT_EQ(t->node().worldPosition(), grid->dashGrid->getCellCenterWorld({c.col, 6, 0}));
            cp->destroyPresenterAtGridPos({c.col, 6, 0}, true);
        } else {
            // A refused palette tile is destroyed; nothing is stored.
            EXPECT_EQ(cellsOfComposition(), before) << c.col;
            EXPECT_EQ(liveTiles(), 1u) << c.col;
        }
        EXPECT_EQ(grid->presenterAt({13, 6, 0}), blocker);
        cp->destroyPresenterAtGridPos({13, 6, 0}, true);
        frame();
    }
}

TEST_F(DropRule, BoundsAndTheRightEdge) {
    Tile* t = place("pk_four", 0, 0);
    cp->pullPresenterAtGridPos({0, 0, 0});
    const Vec3i refused[] = {{-1, 3, 0}, {149, 3, 0}, {5, -1, 0}, {5, 15, 0}};
    for (Vec3i p : refused) EXPECT_FALSE(grid->dragging.canDrop(t, p)) << p.x << "," << p.y;
    EXPECT_TRUE(grid->dragging.canDrop(t, {147, 3, 0}));  // reaches past the grid's right edge
    EXPECT_TRUE(grid->dragging.canDrop(t, {5, 14, 0}));   // any tile may go into the voice row
    EXPECT_EQ(grid->dragging.tileLengthInCells(*t), 4);
}

TEST_F(DropRule, FourBarLoopAtColumn147ByFinger) {
    look(146, 3);
    const Vec2 start = screenOfCell(144, 1);
    Tile* t = dragFromPalette(0, "pk_four", start);
    const Vec2 target = fingerForPaletteTile("pk_four", 147, 3);
    glide(0, start, target, 6);
    up(0, target);
    frame();
    EXPECT_EQ(grid->presenterAt({147, 3, 0}), t);
    EXPECT_EQ(cellsAt(147, 3), 1);
    EXPECT_FLOAT_EQ(t->tileImage->size.x, 4);  // drawn past the grid's right edge
}

TEST_F(DropRule, PlacedTilePickedUpAndDroppedOnItsOwnCells) {
    Tile* t = place("pk_three", 3, 11);
    look(4, 11);
    const Vec2 p = screenOfCell(4, 11);  // inside the tile, not on its start cell
    int drops = 0;
    const auto id = Signals::get<vz::DropPattern>().connect([&] { ++drops; });
    hold(0, p);
    // Picked up: its stored cell stays until the drop, the view no longer follows.
    EXPECT_EQ(grid->presenterAt({3, 11, 0}), nullptr);
    EXPECT_EQ(cellsAt(3, 11), 1);
    EXPECT_EQ(grid->dragging.draggingFromPaletteCount(), 1);
    EXPECT_FALSE(s.cameraSelectable->isSelected());
    EXPECT_EQ(t->tileImage->node().layer, "Patterns");
    EXPECT_FLOAT_EQ(t->tileImage->node().scale.x, 1.07f);
    up(0, p);
    frame();
    EXPECT_EQ(grid->presenterAt({3, 11, 0}), t);
    EXPECT_EQ(cellsAt(3, 11), 1);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(t->tileImage->node().layer, "Default");
    EXPECT_FLOAT_EQ(t->tileImage->node().scale.x, 1.f);
}

TEST_F(DropRule, PlacedTileMovedOrSentBack) {
    Tile* a = place("pk_two", 2, 12);
    Tile* b = place("pk_one", 6, 12);
    look(4, 12);
    // a moved right by two cells: 4..5 is free.
    Vec2 from = screenOfCell(2, 12);
    hold(0, from);
    Vec2 to = screenOfCell(4, 12);
    glide(0, from, to, 8);
    up(0, to);
    frame();
    EXPECT_EQ(grid->presenterAt({4, 12, 0}), a);
    EXPECT_EQ(cellsAt(2, 12), 0);
    EXPECT_EQ(cellsAt(4, 12), 1);
    // a moved onto b: refused, it jumps back to 4 and is stored again.
    from = screenOfCell(4, 12);
    hold(0, from);
    // From 5 the tile would cover 5 and 6, and b is on 6.
    to = screenOfCell(5, 12);
    glide(0, from, to, 8);
    up(0, to);
    frame();
    EXPECT_EQ(grid->presenterAt({4, 12, 0}), a);
    EXPECT_EQ(cellsAt(4, 12), 1);
    EXPECT_EQ(a->node().worldPosition(), grid->dashGrid->getCellCenterWorld({4, 12, 0}));
    EXPECT_EQ(grid->presenterAt({6, 12, 0}), b);
    EXPECT_EQ(cellsOfComposition(), 2);
}

TEST_F(DropRule, TwoSimultaneousDragsLockThePalette) {
    look(4, 8);
    Tile* a = dragFromPalette(0, "pk_one", screenOfCell(2, 6));
    Tile* b = dragFromPalette(1, "pk_one", screenOfCell(6, 6));
    EXPECT_EQ(grid->dragging.draggingFromPaletteCount(), 2);
    EXPECT_FALSE(scroller.enabled);
    EXPECT_EQ(scroller.disables, 1);
    const Vec2 ta = fingerForPaletteTile("pk_one", 2, 9), tb = fingerForPaletteTile("pk_one", 6, 9);
    for (int i = 1; i <= 6; ++i) {
        move(0, screenOfCell(2, 6) + (ta - screenOfCell(2, 6)) * (i / 6.f));
        move(1, screenOfCell(6, 6) + (tb - screenOfCell(6, 6)) * (i / 6.f));
        frame();
    }
    up(0, ta);
    frame();
    EXPECT_EQ(grid->dragging.draggingFromPaletteCount(), 1);
    EXPECT_FALSE(scroller.enabled);
    up(1, tb);
    frame();
    EXPECT_EQ(grid->dragging.draggingFromPaletteCount(), 0);
    EXPECT_TRUE(scroller.enabled);
    EXPECT_EQ(grid->presenterAt({2, 9, 0}), a);
    EXPECT_EQ(grid->presenterAt({6, 9, 0}), b);
    // Selecting another group forces scrolling back on and the counter to 0.
    dragFromPalette(2, "pk_one", screenOfCell(3, 3));
    EXPECT_FALSE(scroller.enabled);
    grid->dragging.forceEnablingPatternsScroller();
    EXPECT_TRUE(scroller.enabled);
    EXPECT_EQ(grid->dragging.draggingFromPaletteCount(), 0);
    grid->dragging.removeFromDragging();
    EXPECT_EQ(grid->dragging.draggingFromPaletteCount(), 0);  // never below 0
}

TEST_F(DropRule, DropWhilePlayingRebuildsAndPlaysOn) {
    // No player in this scene: the drop still stores the tile and marks the grid changed.
    cp->trackListWasChanged(false);
    look(4, 8);
    const Vec2 start = screenOfCell(3, 5);
    Tile* t = dragFromPalette(0, "pk_one", start);
    const Vec2 target = fingerForPaletteTile("pk_one", 4, 8);
    glide(0, start, target, 5);
    up(0, target);
    frame();
    EXPECT_EQ(grid->presenterAt({4, 8, 0}), t);
    // The flag was cleared before the drag, so it can only have been set since then.
    EXPECT_TRUE(cp->trackListWasChanged());
    EXPECT_EQ(s.editor->lastUsedAPSO, t->audioPattern());
}

}  // namespace
}  // namespace editortest
