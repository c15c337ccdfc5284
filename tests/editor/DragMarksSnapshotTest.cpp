#include <algorithm>

#include "SnapshotFixture.h"
#include "editor/grid/DropHint.h"
#include "editor/tiles/PatternPopupMarks.h"
#include "platform/ui/Button.h"

namespace editortest {
namespace {

// The drop outline, the refused drop's flash, the popup's tile outline and the copy's hint as
// drawn, checked at a few pixels of each (drag_marks_*.png beside the build).
struct DragMarksSnapshot : SnapshotFixture {
    // Screen pixel of a world point.
    Vec2 at(float x, float y) { return screenOf({x, y}); }
    float ppu() { return cam().pixelsPerUnit(); }
    Vec2 buttonCentre(Button* b) { return RenderSystem::canvasToScreen(b->node().worldRect().center()); }
    static bool reddish(Color c) { return c.r > 0.6f && c.g < 0.4f && c.b < 0.4f; }
};

TEST_F(DragMarksSnapshot, OutlinesFlashAndCopyHintAsDrawn) {
    Tile* blocker = place("pk_two", 2, 10);
    // A one-bar tile dragged out of the palette (the view stays put) so that its own point lies
    // 0.4 right of the centre of (5, 12): the bar rides from x 5.4, the outlined cell starts at
    // 5 and its left edge shows.
    const Vec2 start{600, 1920 - 300};
    Tile* t = dragFromPalette(0, "pk_one", start);
    const Vec2 free = fingerForPaletteTile("pk_one", 5, 12) + Vec2{0.4f * ppu(), 0};
    glide(0, start, free, 6);
    ASSERT_EQ(s.dropHint->hints().size(), 1u);
    const float stroke = s.dropHint->outlineCanvasUnits;  // pixels at 1080 wide
    auto img = snapshot("drag_marks_free");
    ASSERT_TRUE(img);
    const Vec2 leftEdge = at(5.05f, 12.5f) + Vec2{stroke / 2, 0};
    EXPECT_TRUE(near(pixel(*img, leftEdge), t->tileImage->color));
    EXPECT_FALSE(near(pixel(*img, at(4.85f, 12.5f)), t->tileImage->color, 0.1f));  // grid background
    EXPECT_FALSE(reddish(pixel(*img, at(5.2f, 12.5f))));                           // no tint inside

    // Over the blocker: red outline, and the blocker shows through a red tint.
    const Vec2 blocked = fingerForPaletteTile("pk_one", 2, 10) + Vec2{0.4f * ppu(), 0};
    glide(0, free, blocked, 6);
    ASSERT_FALSE(s.dropHint->hints()[0].allowed);
    img = snapshot("drag_marks_refused");
    ASSERT_TRUE(img);
    const Color red = s.dropHint->refusedColor;
    EXPECT_TRUE(near(pixel(*img, at(2.05f, 10.5f) + Vec2{stroke / 2, 0}), red));
    const Color tinted = pixel(*img, at(2.25f, 10.3f));
    const Color plain = blocker->tileImage->color;
    EXPECT_FALSE(near(tinted, plain));
    EXPECT_GT(tinted.r - tinted.g, plain.r - plain.g - 0.01f);  // towards red
    // Striped: along a line across the blocker's uncovered part the colour changes.
    float lo = 1, hi = 0;
    for (float x = 2.18f; x < 2.39f; x += 0.005f) {
        const Color c = pixel(*img, at(x, 10.3f));
        lo = std::min(lo, c.g);
        hi = std::max(hi, c.g);
    }
    EXPECT_GT(hi - lo, 0.05f);

    // Let go there: the tile is gone at once, a red ghost of it flashes where it was and fades.
    up(0, blocked);
    frame();
    ASSERT_EQ(liveTiles(), 1u);
    img = snapshot("drag_marks_flash");
    ASSERT_TRUE(img);
    const Vec2 ghost = at(3.2f, 10.5f);  // the bar rode into the free cell right of the blocker
    EXPECT_TRUE(reddish(pixel(*img, ghost)));
    frame(30);
    img = snapshot("drag_marks_flash_over");
    ASSERT_TRUE(img);
    EXPECT_FALSE(reddish(pixel(*img, ghost)));

    // The popup's tile: a light ring just outside its bar.
    tap(0, screenOfCell(2, 10));
    frame(20);
    ASSERT_EQ(s.popupMarks->markedTile(), blocker);
    img = snapshot("drag_marks_popup");
    ASSERT_TRUE(img);
    const Vec2 ring = at(2.05f, 10.5f) - Vec2{stroke, 0};
    EXPECT_TRUE(near(pixel(*img, ring), s.popupMarks->outlineColor, 0.08f));

    // Copy: the copy floats with its hint over it until it is picked up.
    tap(0, buttonCentre(s.patternPopup->duplicateButton));
    frame(20);
    ASSERT_EQ(s.popupMarks->copiesAwaitingDrag().size(), 1u);
    Tile* copy = s.popupMarks->copiesAwaitingDrag()[0];
    const Rect bar = copy->tileImage->worldBounds();
    // The hint's pill: centred over the bar, its top a few pixels into it (above the letters).
    const float textPx = s.popupMarks->hintTextCanvasUnits;
    const float pillTop = at(0, bar.yMax() - 0.05f).y - 3 * stroke - 1.7f * textPx;
    const Vec2 pill{at(bar.x + bar.w / 2, 0).x, pillTop + 5};
    img = snapshot("drag_marks_copy");
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(pixel(*img, pill), s.popupMarks->hintBackground, 0.04f));
    const Vec3 pc = copy->node().worldPosition();
    hold(0, screenOf({pc.x + 0.2f, pc.y}));
    ASSERT_TRUE(copy->dragFinger);
    img = snapshot("drag_marks_copy_held");
    ASSERT_TRUE(img);
    EXPECT_FALSE(near(pixel(*img, pill), s.popupMarks->hintBackground, 0.04f));
    up(0, screenOf({pc.x + 0.2f, pc.y}));
    frame();
}

}  // namespace
}  // namespace editortest
