#pragma once
// A one-line text field: a tap focuses it (the platform's keyboard and IME turn on), typed text
// is inserted at the caret, Backspace / Delete remove one whole code point, Left / Right / Home /
// End move the caret, Return submits and Escape ends editing with the text it had before.
// Text is kept as valid UTF-8: committed IME text arrives whole and is sanitised (malformed bytes
// and control characters dropped), and the caret only ever sits on a code point boundary.
//
// Scene wiring: the field's node takes touches (a UIImage background) and clips its children;
// `textComponent` shows the text, `placeholder` (optional) shows while the text is empty,
// `caret` (optional) is a thin UIImage blinking at the caret. Main thread only.
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class Finger;
class Node;
class UIText;

class TextInputField : public Component {
public:
    UIText* textComponent = nullptr;
    Node* placeholder = nullptr;
    Node* caret = nullptr;
    // Most code points the text may hold; 0: no limit.
    size_t characterLimit = 0;
    bool interactable = true;
    float caretBlinkSeconds = 0.53f;
    // Canvas units between the field's left edge and the text.
    float padding = 24;

    Signal<const std::string&> onValueChanged;
    Signal<const std::string&> onSubmit;   // Return
    Signal<const std::string&> onEndEdit;  // the focus went (submit, escape, a tap elsewhere)

    const std::string& text() const { return text_; }
    // Replaces the text (sanitised, cut to the limit); the caret goes to its end.
    void setText(const std::string& text);
    // Byte index of the caret in text(), always on a code point boundary.
    size_t caretIndex() const { return caret_; }
    void setCaretIndex(size_t index);

    bool isFocused() const;
    void activate();
    void deactivate();

    // Editing, as typing does it (tests and on-screen keys may call them directly).
    void insertText(const std::string& utf8);
    void deleteBackward();
    void deleteForward();
    // A key by its name ("Backspace", "Return", "Left", ...); false for keys it does not use.
    bool key(const std::string& name);
    // The key names key() acts on, and them as one comma-separated line.
    static bool handlesKey(const std::string& name);
    static std::string keyList();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;

private:
    friend class TextInputFocus;
    void focusGained();
    void focusLost();
    void changed();
    void render();
    bool over(const Finger& f) const;

    std::string text_;
    std::string textAtFocus_;
    size_t caret_ = 0;
    size_t displayStart_ = 0;  // first byte shown when the text is wider than the field
    double blinkFrom_ = 0;
};

}  // namespace vz::platform
