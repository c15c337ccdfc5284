#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platform/render/Renderer.h"

using namespace vz::platform;

namespace {
// Draws into a software surface and reads pixels back.
struct Canvas {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 120, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(s);
    std::unique_ptr<Renderer> owned = std::make_unique<Renderer>(sdl);
    Renderer& r = *owned;
    ~Canvas() {
        owned.reset();  // before the SDL renderer, as the backends do
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(s);
    }
    uint32_t at(int x, int y) const {
        return static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] & 0xFFFFFF;
    }
};
}  // namespace

TEST(Renderer, RoundedRectFillsItsBodyAndLeavesCornersOut) {
    Canvas c;
    c.r.clear({0, 0, 0, 1});
    c.r.fillRoundedRect({20, 20, 160, 80}, 24, {1, 0, 0, 1});
    const uint32_t red = 0xFF0000, black = 0;
    // Every corner pixel of the bounding box is outside the arcs; the centre and the
    // middle of each edge are inside.
    for (auto [x, y] : {std::pair{20, 20}, {179, 20}, {20, 99}, {179, 99}})
        EXPECT_EQ(c.at(x, y), black) << x << "," << y;
    for (auto [x, y] : {std::pair{100, 60}, {22, 60}, {177, 60}, {100, 22}, {100, 97}})
        EXPECT_EQ(c.at(x, y), red) << x << "," << y;
    // Just inside each arc, on the diagonal.
    for (auto [x, y] : {std::pair{30, 30}, {169, 30}, {30, 89}, {169, 89}})
        EXPECT_EQ(c.at(x, y), red) << x << "," << y;
    // Nothing spills outside the rectangle.
    for (auto [x, y] : {std::pair{10, 60}, {190, 60}, {100, 10}, {100, 110}})
        EXPECT_EQ(c.at(x, y), black) << x << "," << y;
}

TEST(Renderer, ImagesOutliveTheRendererThatDrewThem) {
    auto img = Image::solid(4, 4, 0x00FF00FF);
    {
        Canvas c;
        c.r.drawImage(*img, {0, 0, 4, 4});
        EXPECT_EQ(c.at(1, 1), 0x00FF00u);
    }
    // A second renderer draws it again with a texture of its own; the first one's is gone.
    Canvas c2;
    c2.r.drawImage(*img, {0, 0, 4, 4});
    EXPECT_EQ(c2.at(1, 1), 0x00FF00u);
}

// Rounded edges are smoothed: the pixels the arc crosses take part of the colour, rising from
// outside to inside without a gap; straight pixel-aligned edges stay sharp.
TEST(Renderer, RoundedCornersAreAntiAliasedAndStraightEdgesSharp) {
    Canvas c;
    c.r.clear({0, 0, 0, 1});
    c.r.fillRoundedRect({20, 20, 160, 80}, 24, {1, 0, 0, 1});
    auto red = [&](int x, int y) { return static_cast<int>(c.at(x, y) >> 16); };
    int partial = 0;
    for (int y = 20; y < 44; ++y) {
        int last = 0;
        for (int x = 20; x < 60; ++x) {
            const int v = red(x, y);
            EXPECT_GE(v, last) << x << "," << y;  // no hole or ridge along the row
            last = v;
            if (v > 16 && v < 240) ++partial;
        }
        EXPECT_EQ(last, 255) << y;
    }
    EXPECT_GE(partial, 20);  // a softened pixel on most rows of the arc
    for (auto [inX, inY, outX, outY] :
         {std::array{100, 20, 100, 19}, {100, 99, 100, 100}, {20, 60, 19, 60}, {179, 60, 180, 60}}) {
        EXPECT_EQ(red(inX, inY), 255) << inX << "," << inY;
        EXPECT_EQ(red(outX, outY), 0) << outX << "," << outY;
    }
}

// An image drawn with rounded corners: its body as drawn, its corners out, its arcs softened,
// tinted by the given colour.
TEST(Renderer, RoundedImageCutsItsCorners) {
    auto img = Image::solid(8, 8, 0x00FF00FF);
    Canvas c;
    c.r.clear({0, 0, 0, 1});
    c.r.drawRoundedImage(*img, {20, 20, 160, 80}, 24);
    auto green = [&](int x, int y) { return static_cast<int>((c.at(x, y) >> 8) & 0xFF); };
    EXPECT_EQ(green(100, 60), 255);
    EXPECT_EQ(green(100, 21), 255);
    for (auto [x, y] : {std::pair{20, 20}, {179, 20}, {20, 99}, {179, 99}}) EXPECT_EQ(green(x, y), 0);
    int partial = 0;
    for (int y = 20; y < 44; ++y)
        for (int x = 20; x < 44; ++x)
            if (green(x, y) > 16 && green(x, y) < 240) ++partial;
    EXPECT_GE(partial, 20);
    c.r.clear({0, 0, 0, 1});
    c.r.drawRoundedImage(*img, {20, 20, 160, 80}, 24, {1, 1, 1, 0.5f});
    EXPECT_NEAR(green(100, 60), 128, 3);
}

// With a viewport (a phone-shaped part of a wider output), clear() paints the bars black and
// the viewport in its colour, and positions count from the viewport's corner.
TEST(Renderer, AViewportLeavesBlackBarsAndMovesTheOrigin) {
    Canvas c;  // 200 x 120
    c.r.setViewport(66, 0, 68, 120);
    EXPECT_EQ(c.r.width(), 68);
    EXPECT_EQ(c.r.height(), 120);
    c.r.clear({0, 0, 1, 1});
    c.r.fillRect({0, 0, 10, 10}, {1, 0, 0, 1});
    EXPECT_EQ(c.at(10, 60), 0u);
    EXPECT_EQ(c.at(190, 60), 0u);
    EXPECT_EQ(c.at(100, 60), 0x0000FFu);
    EXPECT_EQ(c.at(70, 5), 0xFF0000u);
    EXPECT_EQ(c.at(5, 5), 0u);
}

// Opaque plain rounded rectangles are drawn in parts (a plain middle, an unblended fan around
// it, the blended ring of the arcs); every pixel must come out as one mesh draws it, at any
// position, fraction, size and radius, inside a clip and on what was drawn before.
TEST(Renderer, SplitRoundedFillsDrawTheSamePixelsAsOneMesh) {
    Canvas split, mesh;
    mesh.r.setSplitFills(false);
    const size_t bytes = static_cast<size_t>(split.s->pitch) * split.s->h;
    uint32_t seed = 12345;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int round = 0; round < 300; ++round) {
        const Rect box{rnd(-30, 190), rnd(-30, 110), rnd(1, 180), rnd(1, 100)};
        const float radius = round % 7 == 0 ? std::min(box.w, box.h) / 2 : rnd(0, 40);
        const Color under{rnd(0, 1), rnd(0, 1), rnd(0, 1), 1};
        const Color fill{rnd(0, 1), rnd(0, 1), rnd(0, 1), round % 5 == 0 ? rnd(0.2f, 0.9f) : 1};
        const bool clip = round % 3 == 0;
        const Rect clipRect{rnd(0, 100), rnd(0, 60), rnd(20, 120), rnd(20, 80)};
        for (Canvas* c : {&split, &mesh}) {
            c->r.clear({0.1f, 0.2f, 0.3f, 1});
            c->r.fillRect({40, 30, 90, 50}, under);
            if (clip) c->r.pushClip(clipRect);
            c->r.fillRoundedRect(box, radius, fill);
            if (clip) c->r.popClip();
        }
        ASSERT_EQ(std::memcmp(split.s->pixels, mesh.s->pixels, bytes), 0)
            << "rect " << box.x << "," << box.y << " " << box.w << "x" << box.h << " radius " << radius
            << (clip ? " clipped" : "");
    }
}
