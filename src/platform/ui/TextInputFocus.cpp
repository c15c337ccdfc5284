/*
 * Keeps one focused field and one backend in file-scope pointers and starts or stops the backend
 * as either changes. Events enter through feed() and end in the focused field's insertText() or
 * key(). Both pointers are borrowed, so a field must be dropped, by forget() or a focus change,
 * before it is destroyed.
 */
#include "platform/ui/TextInputFocus.h"

#include "platform/ui/TextInputBackend.h"
#include "platform/ui/TextInputField.h"

namespace vz::platform {
namespace {
TextInputField* g_focused = nullptr;
TextInputBackend* g_backend = nullptr;
}  // namespace

void TextInputFocus::setBackend(TextInputBackend* backend) {
    if (g_backend && g_focused) g_backend->stop();
    g_backend = backend;
    if (g_backend && g_focused) g_backend->start();
}

TextInputField* TextInputFocus::focused() { return g_focused; }

void TextInputFocus::focus(TextInputField* field) {
    if (field == g_focused) return;
    TextInputField* old = g_focused;
    // Stored before the old field's focusLost() runs, so focused() already gives the new field
    // inside that call.
    g_focused = field;
    if (old) old->focusLost();
    if (field) {
        if (g_backend) g_backend->start();
        field->focusGained();
    } else if (g_backend) {
        g_backend->stop();
    }
}

void TextInputFocus::forget(TextInputField* field) {
    // A field without the focus changes nothing here; the focused one is dropped without a
    // focusLost() call.
    if (g_focused != field) return;
    g_focused = nullptr;
    if (g_backend) g_backend->stop();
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
    if (g_backend) g_backend->setCaretRect(px);
}

}  // namespace vz::platform
