/*
 * Links fingers to the objects they select through one shared list of selectables that have at
 * least one finger. An object enters the list with its first finger and leaves it with its last,
 * or at once when deselected or disabled. Gestures come in through the static dispatch calls,
 * which search that list for the objects the finger selects.
 */
#include "platform/input/Selectable.h"

#include <algorithm>

#include "platform/input/Finger.h"

namespace vz::platform {

std::vector<Selectable*>& Selectable::selected() {
    static std::vector<Selectable*> list;
    return list;
}

void Selectable::select(Finger& finger) {
    if (!finger.down || isSelectedBy(finger) || !isActiveAndEnabled()) return;
    const bool first = fingers_.empty();
    fingers_.push_back(&finger);
    // Listed for the first finger only, since a second entry would deliver each gesture twice.
    if (first) selected().push_back(this);
    onSelect.dispatch(finger);
}

void Selectable::deselect() {
    if (fingers_.empty()) return;
    // Cleared before the signal goes out, so handlers see the object as unselected and a nested
    // deselect() returns at once.
    fingers_.clear();
    std::erase(selected(), this);
    onDeselect.dispatch();
}

bool Selectable::isSelectedBy(const Finger& finger) const {
    return std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const FingerRef& r) { return r.serial() == finger.serial; });
}

std::vector<Finger*> Selectable::selectingFingers() const {
    std::vector<Finger*> out;
    for (const FingerRef& r : fingers_)
        if (Finger* f = r.get()) out.push_back(f);
    return out;
}

void Selectable::onDisable() { deselect(); }

// Expects a finger that selects this object, which its callers check first; on an object without
// fingers it would raise onDeselect again.
void Selectable::dropFinger(const Finger& f) {
    std::erase_if(fingers_, [&](const FingerRef& r) { return r.serial() == f.serial; });
    if (fingers_.empty()) {
        std::erase(selected(), this);
        onDeselect.dispatch();
    }
}

template <typename Fn>
void Selectable::forEachSelectedBy(const Finger& f, Fn fn) {
    // A snapshot: handlers select and deselect; an object selected during this dispatch does
    // not receive the gesture that caused it.
    std::vector<Selectable*> targets;
    for (Selectable* s : selected())
        if (s->isSelectedBy(f)) targets.push_back(s);
    for (Selectable* s : targets) {
        auto& live = selected();
        // The pointer is looked up in the live list before it is dereferenced, so an object that
        // an earlier handler took out of the list is skipped without being touched.
        if (std::find(live.begin(), live.end(), s) == live.end() || !s->isSelectedBy(f)) continue;
        fn(*s);
    }
}

void Selectable::dispatchTap(Finger& f) {
    forEachSelectedBy(f, [&](Selectable& s) { s.onTap.dispatch(f); });
}

void Selectable::dispatchHeld(Finger& f) {
    forEachSelectedBy(f, [&](Selectable& s) { s.onHeldDown.dispatch(f); });
}

void Selectable::dispatchUp(Finger& f) {
    forEachSelectedBy(f, [&](Selectable& s) {
        s.onSelectUp.dispatch(f);
        // The handler may have deselected it already.
        if (s.isSelectedBy(f)) s.dropFinger(f);
    });
}

void Selectable::forgetFinger(const Finger& f) {
    forEachSelectedBy(f, [&](Selectable& s) { s.dropFinger(f); });
}

}  // namespace vz::platform
