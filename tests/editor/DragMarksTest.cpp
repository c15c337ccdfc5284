#include "EditorFixture.h"
#include "editor/grid/DropHint.h"
#include "editor/tiles/PatternPopupMarks.h"
#include "platform/ui/Button.h"

namespace editortest {
namespace {

// What the grid draws around drags and the pattern popup, read from the real marks of the
// grid scene while real fingers drag real tiles.
struct DragMarksTest : EditorFixture {
    const std::vector<tl::DropHint::Hint>& hints() { return s.dropHint->hints(); }
    const std::vector<tl::DropHint::Flash>& flashes() { return s.dropHint->flashes(); }
    Vec2 buttonCentre(Button* b) { return RenderSystem::canvasToScreen(b->node().worldRect().center()); }
    Tile* copyOf(Tile* t, int col, int row) {
        tap(0, screenOfCell(col, row));
        frame(20);
        EXPECT_EQ(s.popupMarks->markedTile(), t);
        tap(0, buttonCentre(s.patternPopup->duplicateButton));
        frame(20);
        auto tiles = grid->allPresenters();
        return tiles.empty() || tiles.back() == t ? nullptr : tiles.back();
    }
};

TEST_F(DragMarksTest, OutlineFollowsTheDropRuleWhileDragging) {
    place("pk_two", 13, 6);  // covers 13 and 14
    look(12, 6);
    const Vec2 start = screenOfCell(11, 2);
    Tile* t = dragFromPalette(0, "pk_four", start);
    const struct {
        int col;
        bool allowed;
    } cases[] = {{9, true}, {10, false}, {14, false}, {15, true}};
    Vec2 from = start;
    for (auto c : cases) {
        const Vec2 to = fingerForPaletteTile("pk_four", c.col, 6);
        glide(0, from, to, 6);
        from = to;
        ASSERT_EQ(hints().size(), 1u) << c.col;
        const auto& h = hints()[0];
        EXPECT_EQ(h.tile.get(), &t->node());
        EXPECT_EQ(h.cell, (Vec3i{c.col, 6, 0}));
        EXPECT_EQ(h.cells, 4);
        EXPECT_EQ(h.allowed, c.allowed) << c.col;
        EXPECT_EQ(h.allowed, grid->dragging.canDrop(t, h.cell)) << c.col;
        EXPECT_EQ(h.color, c.allowed ? t->tileImage->color : s.dropHint->refusedColor) << c.col;
    }
    // With the finger just over the bottom panel the tile rides over free cells still shown,
    // but a lift there is no drop: refused.
    const Vec2 overPanel{from.x, 1920 - 600};
    glide(0, from, overPanel, 4);
    ASSERT_EQ(hints().size(), 1u);
    EXPECT_FALSE(hints()[0].allowed);
    EXPECT_TRUE(grid->dragging.canDrop(t, hints()[0].cell));
    EXPECT_EQ(hints()[0].color, s.dropHint->refusedColor);
    glide(0, overPanel, from, 4);
    EXPECT_TRUE(hints()[0].allowed);
    up(0, from);
    frame();
    // Accepted where it was outlined; no drag, no outline, nothing to flash.
    EXPECT_EQ(grid->presenterAt({15, 6, 0}), t);
    EXPECT_TRUE(hints().empty());
    EXPECT_TRUE(flashes().empty());
}

TEST_F(DragMarksTest, TwoDragsOutlineTwoPlaces) {
    look(4, 8);
    Tile* a = dragFromPalette(0, "pk_one", screenOfCell(2, 6));
    Tile* b = dragFromPalette(1, "pk_two", screenOfCell(6, 6));
    move(0, fingerForPaletteTile("pk_one", 2, 9));
    move(1, fingerForPaletteTile("pk_two", 6, 9));
    frame();
    ASSERT_EQ(hints().size(), 2u);
    for (const auto& h : hints()) {
        const bool isA = h.tile.get() == &a->node();
        EXPECT_EQ(h.cell, (Vec3i{isA ? 2 : 6, 9, 0}));
        EXPECT_EQ(h.cells, isA ? 1 : 2);
        EXPECT_EQ(h.color, (isA ? a : b)->tileImage->color);
    }
    up(0, fingerForPaletteTile("pk_one", 2, 9));
    frame();
    ASSERT_EQ(hints().size(), 1u);
    EXPECT_EQ(hints()[0].tile.get(), &b->node());
    up(1, fingerForPaletteTile("pk_two", 6, 9));
    frame();
    EXPECT_TRUE(hints().empty());
}

TEST_F(DragMarksTest, RefusedDropFlashesRedWhileTheTileGoesAtOnce) {
    Tile* blocker = place("pk_two", 5, 9);
    Tile* placed = place("pk_one", 1, 9);
    look(4, 9);
    const int before = cellsOfComposition();
    // A new tile onto the blocker: thrown away in the same frame, the flash stays.
    const Vec2 start = screenOfCell(3, 5);
    dragFromPalette(0, "pk_one", start);
    const Vec2 onBlocker = fingerForPaletteTile("pk_one", 6, 9);
    glide(0, start, onBlocker, 6);
    up(0, onBlocker);
    frame();
    EXPECT_EQ(liveTiles(), 2u);
    EXPECT_EQ(cellsOfComposition(), before);
    ASSERT_EQ(flashes().size(), 1u);
    EXPECT_EQ(flashes()[0].cell, (Vec3i{6, 9, 0}));
    EXPECT_EQ(flashes()[0].cells, 1);
    EXPECT_GT(s.dropHint->flashStrength(flashes()[0]), 0.9f);
    // The flash covers where the tile was let go of: one bar, left of the cell under it.
    EXPECT_NEAR(flashes()[0].bar.x, 6.05f, 0.02f);
    EXPECT_NEAR(flashes()[0].bar.w, 0.9f, 0.02f);
    frame(10);
    ASSERT_EQ(flashes().size(), 1u);
    const float mid = s.dropHint->flashStrength(flashes()[0]);
    EXPECT_GT(mid, 0.3f);
    EXPECT_LT(mid, 0.8f);
    frame(20);
    EXPECT_TRUE(flashes().empty());

    // A placed tile onto the blocker: back in its own cell at once, stored again, flashing where
    // it was refused.
    const Vec2 from = screenOfCell(1, 9);
    hold(0, from);
    const Vec2 to = screenOfCell(5, 9);
    glide(0, from, to, 8);
    ASSERT_EQ(hints().size(), 1u);
    EXPECT_FALSE(hints()[0].allowed);
    up(0, to);
    frame();
    EXPECT_EQ(grid->presenterAt({1, 9, 0}), placed);
    EXPECT_EQ(cellsAt(1, 9), 1);
    EXPECT_EQ(grid->presenterAt({5, 9, 0}), blocker);
    ASSERT_EQ(flashes().size(), 1u);
    EXPECT_EQ(flashes()[0].cell, (Vec3i{5, 9, 0}));
    EXPECT_TRUE(hints().empty());
}

TEST_F(DragMarksTest, PopupOutlinesItsTileWhileOpen) {
    Tile* a = place("pk_one", 2, 12);
    Tile* b = place("pk_two", 6, 10);
    EXPECT_EQ(s.popupMarks->markedTile(), nullptr);
    for (Tile* t : {a, b}) {
        const Vec3i at = t->gridPos();
        tap(0, screenOfCell(at.x, at.y));
        frame(20);
        EXPECT_EQ(s.popupMarks->markedTile(), t);
        // Play (no preview player here) closes the popup, and the mark goes with it.
        tap(0, buttonCentre(s.patternPopup->playButton));
        EXPECT_EQ(s.popupMarks->markedTile(), nullptr);
        frame(20);
    }
}

TEST_F(DragMarksTest, CopyShowsItsHintUntilPickedUp) {
    Tile* a = place("pk_two", 2, 11);
    look(4, 11);
    Tile* copy = copyOf(a, 2, 11);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(s.popupMarks->markedTile(), nullptr);  // the popup is closed
    ASSERT_EQ(s.popupMarks->copiesAwaitingDrag().size(), 1u);
    EXPECT_EQ(s.popupMarks->copiesAwaitingDrag()[0], copy);
    EXPECT_STREQ(tl::PatternPopupMarks::kCopyHint, "drag to place");
    frame(60);
    EXPECT_EQ(s.popupMarks->copiesAwaitingDrag().size(), 1u);  // it waits as long as it takes
    // Held and dragged: the hint goes at once, and does not come back once it is placed.
    const Vec3 pc = copy->node().worldPosition();
    const Vec2 onCopy = screenOf({pc.x + 0.6f, pc.y + 0.2f});
    hold(0, onCopy);
    EXPECT_TRUE(copy->dragFinger);
    EXPECT_TRUE(s.popupMarks->copiesAwaitingDrag().empty());
    const Vec2 to = screenOfCell(6, 8);
    glide(0, onCopy, to, 6);
    up(0, to);
    frame();
    EXPECT_TRUE(copy->wasAlreadySuccesfullyDropped());
    EXPECT_TRUE(s.popupMarks->copiesAwaitingDrag().empty());

    // A copy removed from its own popup takes its hint with it.
    Tile* second = copyOf(a, 2, 11);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(s.popupMarks->copiesAwaitingDrag().size(), 1u);
    const Vec3 ps = second->node().worldPosition();
    tap(0, screenOf({ps.x + 0.6f, ps.y + 0.2f}));
    frame(20);
    EXPECT_EQ(s.popupMarks->markedTile(), second);
    tap(0, buttonCentre(s.patternPopup->removeButton));
    frame();
    EXPECT_TRUE(s.popupMarks->copiesAwaitingDrag().empty());
    EXPECT_EQ(liveTiles(), 2u);
}

}  // namespace
}  // namespace editortest
