#include "scenes/DesktopKeys.h"

#include <algorithm>
#include <iterator>

#include "appcore/BusyLocker.h"
#include "editor/grid/TrackList.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

namespace vz::scenes {

using namespace platform;

namespace {

constexpr const char* kKeys[] = {"Space", "L", "Home", "Escape", "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Y"};

// The visible popup drawn last, i.e. the one on top.
UIPopup* topmostPopup() {
    // Walks the tree parents first and lets later finds replace earlier ones, so the last popup in
    // drawing order remains. Hidden subtrees are skipped whole.
    UIPopup* top = nullptr;
    auto walk = [&](auto& self, Node* n) -> void {
        if (!n->activeInHierarchy()) return;
        if (auto* p = n->getComponent<UIPopup>(); p && p->category() == "Popup" && p->isVisible()) top = p;
        for (const auto& c : n->children()) self(self, c.get());
    };
    for (const auto& r : Scene::roots()) walk(walk, r.get());
    return top;
}

Button* activeButtonIn(Node* n, const std::string& name) {
    if (!n->activeInHierarchy()) return nullptr;
    if (n->name() == name)
        if (auto* b = n->getComponent<Button>(); b && b->enabled() && b->interactable) return b;
    for (const auto& c : n->children())
        if (Button* b = activeButtonIn(c.get(), name)) return b;
    return nullptr;
}

bool closeTopmostPopup() {
    UIPopup* top = topmostPopup();
    if (!top || top->isAnimating()) return false;
    // Tried in this order: a popup with both Cancel and OK is cancelled, not confirmed.
    for (const char* name : {"CancelButton", "CloseButton", "LaterButton", "OkButton"}) {
        if (Button* b = activeButtonIn(&top->node(), name)) {
            b->click();
            return true;
        }
    }
    return false;  // a popup that has no way out but its own choices stays
}

// A control of the editor, when a finger could reach it.
bool clickEditorButton(const char* name) {
    Node* n = Node::findByPath(name);
    if (!n) return false;
    auto* b = n->getComponent<Button>();
    if (!b || !b->enabled() || !b->interactable) return false;
    b->click();
    return true;
}

}  // namespace

bool DesktopKeys::handles(const std::string& key) {
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

std::string DesktopKeys::keyList() {
    std::string out;
    for (const char* k : kKeys) out += (out.empty() ? "" : ", ") + std::string(k);
    return out;
}

bool DesktopKeys::handle(const std::string& key) {
    if (BusyLocker::isBusy()) return false;
    if (key == "Escape") return closeTopmostPopup();
    if (!handles(key) || topmostPopup()) return false;
    if (key == "Space") return clickEditorButton("PlayPauseButton");
    if (key == "L") return clickEditorButton("LoopButton");
    // Undo and redo as their buttons: not while they are dimmed.
    if (key == "Ctrl+Z") return clickEditorButton("UndoButton");
    if (key == "Ctrl+Shift+Z" || key == "Ctrl+Y") return clickEditorButton("RedoButton");
    // Home: where the play/pause button could be pressed, the marker may be moved too.
    auto* grid = orlenti::Vesmira::comp::TrackList::TrackList::I;
    if (!grid || !Node::findByPath("PlayPauseButton")) return false;
    if (grid->voiceRow.isVoiceRecording && grid->voiceRow.isVoiceRecording()) return false;
    grid->transport.seekToCol(0);
    return true;
}

}  // namespace vz::scenes
