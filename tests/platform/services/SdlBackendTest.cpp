// The window backend on SDL's offscreen video driver (the test environment's): a real window,
// resized to shapes other than the phone's, and mouse events pushed through SDL's queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/InputEvent.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/services/sdl/SdlBackend.h"

using namespace vz::platform;

namespace {

void pushMouse(SDL_Window* w, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(w);
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// A resized window draws the phone's screen between bars, and a click at a window point lands
// on the canvas point drawn under it.
TEST(SdlBackend, AResizedWindowKeepsThePhoneShapeAndClicksLandOnTheCanvasPointUnderThem) {
    SdlBackend b;
    EngineConfig cfg;
    cfg.width = 540;
    cfg.height = 960;
    if (!b.init(cfg)) GTEST_SKIP() << "no video driver here";
    struct Case {
        int w, h;
        int vx, vy, vw, vh;  // the viewport in the window
    } cases[] = {
        {540, 960, 0, 0, 540, 960},
        {1280, 960, 370, 0, 540, 960},
        {540, 1200, 0, 120, 540, 960},
    };
    for (const auto& c : cases) {
        SDL_SetWindowSize(b.window(), c.w, c.h);
        std::vector<InputEvent> events;
        bool quit = false;
        int bg = 0;
        b.pollEvents(events, quit, bg);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(b.window(), &ww, &wh);
        ASSERT_EQ(ww, c.w);
        ASSERT_EQ(wh, c.h);
        EXPECT_EQ(b.renderer()->width(), c.vw) << c.w << "x" << c.h;
        EXPECT_EQ(b.renderer()->height(), c.vh) << c.w << "x" << c.h;
        RenderSystem::fitCanvas(b.renderer()->width(), b.renderer()->height());
        // The viewport's centre and its top left corner, through SDL's queue.
        struct Click {
            int x, y;
            Vec2 canvas;
        } clicks[] = {{c.vx + c.vw / 2, c.vy + c.vh / 2, {540, 960}}, {c.vx, c.vy, {0, 1920}}};
        for (const auto& k : clicks) {
            events.clear();
            pushMouse(b.window(), SDL_MOUSEBUTTONDOWN, k.x, k.y);
            pushMouse(b.window(), SDL_MOUSEBUTTONUP, k.x, k.y);
            b.pollEvents(events, quit, bg);
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[0].type, InputEvent::Type::FingerDown);
            const Vec2 p = RenderSystem::screenToCanvas(events[0].screen);
            EXPECT_NEAR(p.x, k.canvas.x, 2.1f) << c.w << "x" << c.h << " at " << k.x << "," << k.y;
            EXPECT_NEAR(p.y, k.canvas.y, 2.1f) << c.w << "x" << c.h << " at " << k.x << "," << k.y;
        }
    }
}

}  // namespace
