#include <gtest/gtest.h>

#include "platform/render/Letterbox.h"

using namespace vz::platform;

// Windows of every shape hold the phone's 9:16 screen at their largest, centred, with bars at
// the sides or above and below; a HiDPI screen's drawable has more pixels than the window has
// points, and the viewport is in those pixels.
TEST(Letterbox, WindowSizesGiveTheirPhoneShapedViewport) {
    struct Case {
        int ww, wh, dw, dh;
        int x, y, w, h;
    } cases[] = {
        {540, 960, 540, 960, 0, 0, 540, 960},         // the phone's own shape
        {1280, 960, 1280, 960, 370, 0, 540, 960},     // wide: bars at the sides
        {540, 1200, 540, 1200, 0, 120, 540, 960},     // tall: bars above and below
        {1000, 1000, 1000, 1000, 218, 0, 563, 1000},  // square
        {540, 960, 1080, 1920, 0, 0, 1080, 1920},     // 2x HiDPI: all the pixels
        {800, 600, 1600, 1200, 462, 0, 675, 1200},    // 2x HiDPI, wide
        {1, 1, 1, 1, 0, 0, 1, 1},                     // never empty
    };
    for (const auto& c : cases) {
        const Letterbox b = Letterbox::fit(c.ww, c.wh, c.dw, c.dh);
        EXPECT_EQ(b.x(), c.x) << c.ww << "x" << c.wh;
        EXPECT_EQ(b.y(), c.y) << c.ww << "x" << c.wh;
        EXPECT_EQ(b.width(), c.w) << c.ww << "x" << c.wh;
        EXPECT_EQ(b.height(), c.h) << c.ww << "x" << c.wh;
    }
}

// A window point lands on the viewport pixel under it: the bars' offset taken off, points
// scaled to pixels on a HiDPI screen; touch fractions of the window likewise; and back.
TEST(Letterbox, WindowPointsMapIntoTheViewportAndBack) {
    struct Case {
        int ww, wh, dw, dh;
        Vec2 window, viewport;
    } cases[] = {
        {540, 960, 540, 960, {100, 200}, {100, 200}},
        {1280, 960, 1280, 960, {370, 0}, {0, 0}},         // the viewport's top left corner
        {1280, 960, 1280, 960, {640, 480}, {270, 480}},   // the window's centre is the screen's
        {1280, 960, 1280, 960, {100, 480}, {-270, 480}},  // in the left bar: off the screen
        {540, 1200, 540, 1200, {270, 1080}, {270, 960}},  // the viewport's bottom edge
        {540, 960, 1080, 1920, {270, 480}, {540, 960}},   // HiDPI: a point is two pixels
        {800, 600, 1600, 1200, {400, 300}, {338, 600}},   // HiDPI with bars
    };
    for (const auto& c : cases) {
        const Letterbox b = Letterbox::fit(c.ww, c.wh, c.dw, c.dh);
        const Vec2 v = b.windowToViewport(c.window);
        EXPECT_NEAR(v.x, c.viewport.x, 0.51f) << c.ww << "x" << c.wh << " " << c.window.x;
        EXPECT_NEAR(v.y, c.viewport.y, 0.51f) << c.ww << "x" << c.wh << " " << c.window.y;
        const Vec2 t = b.normalizedToViewport({c.window.x / c.ww, c.window.y / c.wh});
        EXPECT_NEAR(t.x, v.x, 1e-3f);
        EXPECT_NEAR(t.y, v.y, 1e-3f);
        const Vec2 back = b.viewportToWindow(v);
        EXPECT_NEAR(back.x, c.window.x, 1e-3f);
        EXPECT_NEAR(back.y, c.window.y, 1e-3f);
    }
}
