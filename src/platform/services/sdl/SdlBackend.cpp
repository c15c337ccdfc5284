#include "platform/services/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

SdlBackend::~SdlBackend() {
    // Each object goes before the one it depends on: the wrapper, the SDL renderer, then the
    // window. Quitting the subsystem balances the SDL_InitSubSystem call in init.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlBackend::init(const EngineConfig& cfg) {
    // With both hints off, one press does not arrive twice, as a mouse event and as a finger
    // event. The hints come before the video start because SDL reads the DPI one there.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as fingers only
    // On Windows, window sizes in points and the drawable in the screen's pixels, as on macOS
    // and Wayland with SDL_WINDOW_ALLOW_HIGHDPI: a HiDPI screen draws at its full density.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(std::string("cannot start video: ") + SDL_GetError());
        return false;
    }
    // A window larger than the screen's free area starts shrunk to it, keeping its shape.
    int width = cfg.width, height = cfg.height;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // One factor for both sides keeps the shape, and the 1 in the list keeps a small window
        // from growing. A 1000 x 2000 window on a free area of 1600 x 1000 gets min(1, 1.6, 0.5) =
        // 0.5 and opens at 500 x 1000.
        const float shrink = std::min({1.f, static_cast<float>(usable.w) / static_cast<float>(width),
                                       static_cast<float>(usable.h) / static_cast<float>(height)});
        width = std::max(1, static_cast<int>(static_cast<float>(width) * shrink));
        height = std::max(1, static_cast<int>(static_cast<float>(height) * shrink));
    }
    window_ = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::error(std::string("cannot open a window: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 270, 480);
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The software renderer is asked for without vsync, so the wait in present then sets the frame
    // rate.
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_) {
        Log::error(std::string("cannot create a renderer: ") + SDL_GetError());
        return false;
    }
    SDL_DisableScreenSaver();  // the screen stays on while the app runs
    renderer_ = std::make_unique<Renderer>(sdl_);
    applyLetterbox();
    // The clock starts here, so the first frame does not count the time since the counter's zero.
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

// Reads both sizes afresh, so a resize or a move to a screen of another density is picked up by
// the next call. The two differ on a HiDPI screen: a window of 540 x 960 points may have 1080 x
// 1920 pixels, and the fit needs both to turn one into the other. Needs window_, sdl_ and
// renderer_ to exist.
void SdlBackend::applyLetterbox() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    letterbox_ = Letterbox::fit(ww, wh, w, h);
    renderer_->setViewport(letterbox_.x(), letterbox_.y(), letterbox_.width(), letterbox_.height());
}

void SdlBackend::pollEvents(std::vector<InputEvent>& out, bool& quit, int& bg) {
    SDL_Event e;
    applyLetterbox();
    // Window points -> pixels of the phone-shaped viewport, which is what the app calls the screen.
    const Letterbox& lb = letterbox_;
    auto at = [&lb](int x, int y) {
        return lb.windowToViewport({static_cast<float>(x), static_cast<float>(y)});
    };
    auto touchAt = [&lb](float x, float y) { return lb.normalizedToViewport({x, y}); };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) bg = 1;
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) bg = -1;
                // What the window showed may be gone: the next frame is presented in any case.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    lost_ = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                bg = 1;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                bg = -1;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown_ = true;
                    out.push_back({InputEvent::Type::FingerDown, 0, at(e.button.x, e.button.y), {}});
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                    out.push_back({InputEvent::Type::FingerMove, 0, at(e.motion.x, e.motion.y), {}});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    out.push_back({InputEvent::Type::FingerUp, 0, at(e.button.x, e.button.y), {}});
                }
                break;
            case SDL_FINGERDOWN: {
                int idx = 1;
                while (std::any_of(touchFingers_.begin(), touchFingers_.end(),
                                   [&](auto& p) { return p.second == idx; }))
                    ++idx;
                touchFingers_[static_cast<int64_t>(e.tfinger.fingerId)] = idx;
                out.push_back({InputEvent::Type::FingerDown, idx, touchAt(e.tfinger.x, e.tfinger.y), {}});
                break;
            }
            case SDL_FINGERMOTION: {
                auto it = touchFingers_.find(static_cast<int64_t>(e.tfinger.fingerId));
                if (it != touchFingers_.end())
                    out.push_back(
                        {InputEvent::Type::FingerMove, it->second, touchAt(e.tfinger.x, e.tfinger.y), {}});
                break;
            }
            case SDL_FINGERUP: {
                auto it = touchFingers_.find(static_cast<int64_t>(e.tfinger.fingerId));
                if (it != touchFingers_.end()) {
                    out.push_back(
                        {InputEvent::Type::FingerUp, it->second, touchAt(e.tfinger.x, e.tfinger.y), {}});
                    touchFingers_.erase(it);
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    dx = -dx;
                    dy = -dy;
                }
                // Shift turns a plain wheel sideways, as desktop lists do (down: later columns).
                if ((SDL_GetModState() & KMOD_SHIFT) && dx == 0) {
                    dx = -dy;
                    dy = 0;
                }
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                InputEvent wheel{InputEvent::Type::Wheel, 0, at(mx, my), {}};
                wheel.wheel = {dx, dy};
                out.push_back(wheel);
                break;
            }
            case SDL_TEXTINPUT:
                out.push_back({InputEvent::Type::Text, 0, {}, e.text.text});
                break;
            case SDL_KEYDOWN: {
                // Ctrl (or the command key) names the combination: "Ctrl+Z", "Ctrl+Shift+Z".
                std::string name = SDL_GetKeyName(e.key.keysym.sym);
                const Uint16 mod = e.key.keysym.mod;
                if (mod & (KMOD_CTRL | KMOD_GUI))
                    name = std::string("Ctrl+") + (mod & KMOD_SHIFT ? "Shift+" : "") + name;
                out.push_back({InputEvent::Type::Key, 0, {}, name});
                break;
            }
            default:
                break;
        }
    }
    // The renderer resets its viewport when the window's size changes (while events are read).
    applyLetterbox();
}

void SdlBackend::present() {
    if (!pendingSnapshot_.empty()) {
        // Pixels must be read before present, while the frame is still in the back buffer.
        int w = renderer_->width(), h = renderer_->height();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s && SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0)
            IMG_SavePNG(s, pendingSnapshot_.c_str());
        if (s) SDL_FreeSurface(s);
        pendingSnapshot_.clear();
    }
    SDL_RenderPresent(sdl_);
    lost_ = false;
    pace();
}

void SdlBackend::holdFrame() { pace(); }

bool SdlBackend::mustRedraw() { return lost_ || !pendingSnapshot_.empty(); }

void SdlBackend::pace() {
#ifndef __EMSCRIPTEN__
    // Without vsync (software GL, Xvfb) present returns at once, and a frame not presented
    // returns at once anyway: hold the frame to ~60 fps instead of spinning a core. (In a
    // browser the page paces the frames.)
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t target = lastCounter_ + freq / 60;
    const uint64_t now = SDL_GetPerformanceCounter();
    if (now < target) SDL_Delay(static_cast<Uint32>((target - now) * 1000 / freq));
#endif
}

// True means that the request was taken, not that the file exists yet. A second call before the
// next present replaces the first path.
bool SdlBackend::savePng(const std::string& path) {
    pendingSnapshot_ = path;  // taken at the next present
    return true;
}

// Measures from the previous call and restarts the measurement, so a second call in the same frame
// would return almost nothing. A stall of 2 s is reported as 0.1 s.
float SdlBackend::frameSeconds() {
    const uint64_t now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(now - lastCounter_) / static_cast<float>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    // A long stall (window drag, debugger) must not make time jump.
    return std::clamp(dt, 0.0f, 0.1f);
}

}  // namespace vz::platform
