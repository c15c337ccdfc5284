#include "platform/ui/TextInputField.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/loop/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/TextInputFocus.h"
#include "platform/ui/Utf8.h"

namespace vz::platform {

void TextInputField::onEnable() {
    whileEnabled(Input::onFingerTap().connect([this](Finger& f) {
        if (interactable && over(f)) activate();
    }));
    // A touch somewhere else ends the editing, as on phones.
    whileEnabled(Input::onFingerDown().connect([this](Finger& f) {
        if (isFocused() && !over(f)) deactivate();
    }));
    render();
}

void TextInputField::onDisable() {
    if (isFocused()) deactivate();
}

void TextInputField::onDestroy() { TextInputFocus::forget(this); }

// The field's children, such as its text, count as the field, because the walk goes up from the
// topmost node hit. Something unrelated drawn above the field does not.
bool TextInputField::over(const Finger& f) const {
    for (Node* n = RenderSystem::raycastUI(f.screenPosition); n; n = n->parent())
        if (n == &node()) return true;
    return false;
}

bool TextInputField::isFocused() const { return TextInputFocus::focused() == this; }

void TextInputField::activate() {
    if (!interactable || !isActiveAndEnabled()) return;
    TextInputFocus::focus(this);
}

void TextInputField::deactivate() {
    if (isFocused()) TextInputFocus::focus(nullptr);
}

void TextInputField::focusGained() {
    // Kept so that Escape can bring this text back.
    textAtFocus_ = text_;
    caret_ = text_.size();
    blinkFrom_ = Time::unscaledTime();
    render();
}

void TextInputField::focusLost() {
    render();
    onEndEdit.dispatch(text_);
}

void TextInputField::setText(const std::string& text) {
    std::string t = Utf8::sanitize(text);
    if (characterLimit > 0) t.resize(Utf8::bytesOfFirst(t, characterLimit));
    // Compared after cleaning and cutting: with a limit of 3, setting "abcd" over "abc" changes
    // nothing, sends no signal and leaves the caret alone.
    if (t == text_) return;
    text_ = std::move(t);
    caret_ = text_.size();
    changed();
}

// In UTF-8 every byte after a character's first has the top bits 10. In "é" (C3 A9) index 1 points
// at A9, so the caret steps back to 0.
void TextInputField::setCaretIndex(size_t index) {
    if (index > text_.size()) index = text_.size();
    // Snap back onto the boundary the index falls in.
    while (index > 0 && index < text_.size() && (static_cast<unsigned char>(text_[index]) & 0xC0) == 0x80)
        --index;
    caret_ = index;
    blinkFrom_ = Time::unscaledTime();
    render();
}

void TextInputField::insertText(const std::string& utf8) {
    std::string add = Utf8::sanitize(utf8);
    if (characterLimit > 0) {
        const size_t have = Utf8::length(text_);
        // The limit counts characters, not bytes. With a limit of 5 and 3 present, 2 more fit;
        // text already at or over the limit gives 0, as the unsigned subtraction would otherwise
        // wrap round.
        const size_t room = have >= characterLimit ? 0 : characterLimit - have;
        add.resize(Utf8::bytesOfFirst(add, room));
    }
    if (add.empty()) return;
    text_.insert(caret_, add);
    caret_ += add.size();
    changed();
}

void TextInputField::deleteBackward() {
    if (caret_ == 0) return;
    const size_t from = Utf8::prevBoundary(text_, caret_);
    text_.erase(from, caret_ - from);
    caret_ = from;
    changed();
}

void TextInputField::deleteForward() {
    if (caret_ >= text_.size()) return;
    const size_t to = Utf8::nextBoundary(text_, caret_);
    text_.erase(caret_, to - caret_);
    changed();
}

namespace {
// Must name the same keys as the branches of key, since handlesKey and keyList answer from this
// table.
const char* const kKeys[] = {"Backspace", "Delete", "Left",         "Right", "Home",
                             "End",       "Return", "Keypad Enter", "Escape"};
}  // namespace

bool TextInputField::handlesKey(const std::string& name) {
    return std::find(std::begin(kKeys), std::end(kKeys), name) != std::end(kKeys);
}

std::string TextInputField::keyList() {
    std::string out;
    for (const char* k : kKeys) out += (out.empty() ? "" : ", ") + std::string(k);
    return out;
}

// True means the name is known, even if nothing changed, as with Backspace at the start.
bool TextInputField::key(const std::string& name) {
    if (name == "Backspace") {
        deleteBackward();
    } else if (name == "Delete") {
        deleteForward();
    } else if (name == "Left") {
        setCaretIndex(Utf8::prevBoundary(text_, caret_));
    } else if (name == "Right") {
        setCaretIndex(Utf8::nextBoundary(text_, caret_));
    } else if (name == "Home") {
        setCaretIndex(0);
    } else if (name == "End") {
        setCaretIndex(text_.size());
    } else if (name == "Return" || name == "Keypad Enter") {
        // A copy, because a handler may set or clear the field's text while the signal is still
        // being sent.
        const std::string submitted = text_;
        onSubmit.dispatch(submitted);
        deactivate();
    } else if (name == "Escape") {
        // Untouched text is left alone, so cancelling without an edit sends no onValueChanged.
        if (text_ != textAtFocus_) {
            text_ = textAtFocus_;
            caret_ = text_.size();
            changed();
        }
        deactivate();
    } else {
        return false;
    }
    return true;
}

void TextInputField::changed() {
    blinkFrom_ = Time::unscaledTime();
    // Drawn before the signal, so handlers find the display matching the text.
    render();
    onValueChanged.dispatch(text_);
}

void TextInputField::update() {
    if (!caret) return;
    const bool focused = isFocused();
    bool on = focused;
    if (focused && caretBlinkSeconds > 0) {
        // With 0.5 seconds per phase, 0.7 seconds after the last edit gives 1.4, an odd phase, so
        // the caret is hidden; 1.2 seconds gives 2.4, an even one, so it shows. Each edit or caret
        // move restarts at phase 0, keeping the caret visible while typing. A period of 0 or less
        // leaves it steadily on.
        const double phase = (Time::unscaledTime() - blinkFrom_) / caretBlinkSeconds;
        on = static_cast<long long>(std::floor(phase)) % 2 == 0;
    }
    caret->setActive(on);
}

void TextInputField::render() {
    if (placeholder) placeholder->setActive(text_.empty() && !isFocused());
    if (!textComponent) return;
    Renderer* r = Renderer::current();
    const float scale =
        RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
    const float sizePx = textComponent->fontSize * scale;
    // Measured at the real pixel size, then divided back into canvas units. Without a renderer
    // every width is 0, so the text never shifts.
    auto width = [&](const std::string& s) {
        return r && !s.empty() ? r->measureText(s, sizePx).x / scale : 0.f;
    };
    const float room = std::max(1.f, node().worldRect().w - 2 * padding);

    // Keep the caret in view: shift the shown part so the caret fits, tail first.
    if (displayStart_ > caret_) displayStart_ = caret_;
    // Drops whole characters from the left until the caret fits. With characters 10 wide, room for
    // 50 and the caret after the eighth, the shown part starts at the fourth. The start is kept
    // between calls, so moving the caret within the shown part does not shift the text.
    while (displayStart_ < caret_ && width(text_.substr(displayStart_, caret_ - displayStart_)) > room)
        displayStart_ = Utf8::nextBoundary(text_, displayStart_);
    if (displayStart_ > text_.size()) displayStart_ = 0;
    textComponent->text = text_.substr(displayStart_);

    if (caret) {
        const float x = padding + width(text_.substr(displayStart_, caret_ - displayStart_));
        caret->rect.anchorMin = caret->rect.anchorMax = {0, 0.5f};
        caret->rect.pivot = {0, 0.5f};
        caret->rect.anchoredPosition = {x, 0};
        // A caret that already has a width keeps its size.
        if (caret->rect.sizeDelta.x <= 0) caret->rect.sizeDelta = {4, textComponent->fontSize * 1.2f};
        if (isFocused()) {
            const Rect c = caret->worldRect();
            // Canvas y points up, so the caret's top edge is y plus height; the screen rectangle
            // starts from that corner.
            const Vec2 tl = RenderSystem::canvasToScreen({c.x, c.y + c.h});
            TextInputFocus::setCaretRect({tl.x, tl.y, c.w * scale, c.h * scale});
        }
    }
}

}  // namespace vz::platform
