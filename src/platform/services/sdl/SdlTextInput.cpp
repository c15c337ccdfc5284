#include "platform/services/sdl/SdlTextInput.h"

#include <SDL.h>

#include <cmath>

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
    SDL_Rect r{static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y)),
               static_cast<int>(std::lround(px.w)), static_cast<int>(std::lround(px.h))};
    SDL_SetTextInputRect(&r);
}

}  // namespace vz::platform
