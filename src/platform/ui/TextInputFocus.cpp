#include "platform/ui/TextInputFocus.h"

#include <SDL.h>

#include <cmath>

#include "platform/ui/TextInputField.h"

namespace vz::platform {
namespace {
TextInputField* g_focused = nullptr;

// The platform's text input runs only with a video subsystem (a window or the offscreen driver).
bool platformTextInput() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

TextInputField* TextInputFocus::focused() { return g_focused; }

void TextInputFocus::focus(TextInputField* field) {
    if (field == g_focused) return;
    TextInputField* old = g_focused;
    g_focused = field;
    if (old) old->focusLost();
    if (field) {
        if (platformTextInput() && !SDL_IsTextInputActive()) SDL_StartTextInput();
        field->focusGained();
    } else if (platformTextInput() && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

void TextInputFocus::forget(TextInputField* field) {
    if (g_focused != field) return;
    g_focused = nullptr;
    if (platformTextInput() && SDL_IsTextInputActive()) SDL_StopTextInput();
}

bool TextInputFocus::feed(const InputEvent& e) {
    if (!g_focused) return false;
    if (e.type == InputEvent::Type::Text) {
        g_focused->insertText(e.text);
        return true;
    }
    if (e.type == InputEvent::Type::Key) return g_focused->key(e.text);
    return false;
}

void TextInputFocus::setCaretRect(const Rect& px) {
    if (!platformTextInput()) return;
    SDL_Rect r{static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y)),
               static_cast<int>(std::lround(px.w)), static_cast<int>(std::lround(px.h))};
    SDL_SetTextInputRect(&r);
}

}  // namespace vz::platform
