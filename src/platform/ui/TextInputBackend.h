#pragma once
// The platform's text input (on-screen keyboard, IME) as the text focus drives it. The engine's
// window backend provides one and installs it with TextInputFocus::setBackend; without one
// (headless, tests) typed text still reaches the fields through TextInputFocus::feed. Main thread.
#include "platform/core/Math.h"

namespace vz::platform {

class TextInputBackend {
public:
    virtual ~TextInputBackend() = default;
    // Turns the platform's text input on / off; each may be called when it already is.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Screen pixel rectangle of the caret, where the IME opens its candidate window.
    virtual void setCaretRect(const Rect& screenPx) = 0;
};

}  // namespace vz::platform
