#pragma once
// Which text field receives typed text and keys. The backends' text and key events reach the
// app through feed(); a tap outside the focused field ends its editing. While a field has the
// focus the platform's text input (on-screen keyboard, IME) is on, and the IME is told where
// the caret is so that its candidate window opens next to it. Main thread only.
#include "platform/core/InputEvent.h"
#include "platform/core/Math.h"

namespace vz::platform {

class TextInputBackend;
class TextInputField;

class TextInputFocus {
public:
    // The platform's text input the focus turns on and off (null: none, as headless).
    static void setBackend(TextInputBackend* backend);
    static TextInputField* focused();
    // Gives `field` the focus (null: none); the previous field ends its editing first.
    static void focus(TextInputField* field);
    static void blur() { focus(nullptr); }
    // A text or key event from a backend: to the focused field; true when one took it.
    // Finger events are not text input and are ignored here.
    static bool feed(const InputEvent& e);
    // Screen pixel rectangle of the caret, for the IME (fields call it as the caret moves).
    static void setCaretRect(const Rect& screenPx);

private:
    friend class TextInputField;
    static void forget(TextInputField* field);
};

}  // namespace vz::platform
