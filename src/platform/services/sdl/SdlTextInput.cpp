#include "platform/services/sdl/SdlTextInput.h"

#include <SDL.h>

#include <cmath>

#include "platform/render/Letterbox.h"

namespace vz::platform {

namespace {
// SDL's text input needs its video subsystem (the window backend's).
bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

void SdlTextInput::start() {
    if (videoUp() && !SDL_IsTextInputActive()) SDL_StartTextInput();
}

void SdlTextInput::stop() {
    if (videoUp() && SDL_IsTextInputActive()) SDL_StopTextInput();
}

void SdlTextInput::setCaretRect(const Rect& px) {
    if (!videoUp()) return;
    // The app's screen pixels are the letterboxed viewport's; the OS wants window points.
    Rect w = px;
    if (SDL_Window* win = SDL_GetKeyboardFocus()) {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(win, &ww, &wh);
        if (SDL_Renderer* r = SDL_GetRenderer(win); r && SDL_GetRendererOutputSize(r, &dw, &dh) == 0) {
            const Letterbox lb = Letterbox::fit(ww, wh, dw, dh);
            const Vec2 a = lb.viewportToWindow({px.x, px.y}),
                       b = lb.viewportToWindow({px.x + px.w, px.y + px.h});
            w = {a.x, a.y, b.x - a.x, b.y - a.y};
        }
    }
    SDL_Rect r{static_cast<int>(std::lround(w.x)), static_cast<int>(std::lround(w.y)),
               static_cast<int>(std::lround(w.w)), static_cast<int>(std::lround(w.h))};
    SDL_SetTextInputRect(&r);
}

}  // namespace vz::platform
