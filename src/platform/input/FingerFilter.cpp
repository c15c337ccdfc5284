/*
 * Gathers candidates from the hand-added references or from Input's list, strips those that fail
 * an enabled condition and checks the count last. The pointers returned belong to Input and last
 * only as long as it lists the fingers.
 */
#include "platform/input/FingerFilter.h"

#include <algorithm>

#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"

namespace vz::platform {

void FingerFilter::addFinger(const Finger& f) {
    for (const FingerRef& r : added_)
        if (r.serial() == f.serial) return;
    added_.push_back(&f);
}

void FingerFilter::removeFinger(const Finger& f) {
    std::erase_if(added_, [&](const FingerRef& r) { return r.serial() == f.serial; });
}

void FingerFilter::removeAllFingers() { added_.clear(); }

std::vector<Finger*> FingerFilter::getFingers(bool ignoreUp) {
    std::vector<Finger*> out;
    if (mode == Mode::ManuallyAddedFingers) {
        // Once the gone fingers are pruned, get() below yields no null pointers.
        std::erase_if(added_, [](const FingerRef& r) { return r.get() == nullptr; });
        for (const FingerRef& r : added_) out.push_back(r.get());
    } else {
        for (auto& f : Input::fingers()) out.push_back(f.get());
    }
    std::erase_if(out, [&](Finger* f) {
        if (ignoreUp && f->up) return true;
        if (ignoreStartedOverGui && f->startedOverGui) return true;
        if (requiredSelectable && !requiredSelectable->isSelectedBy(*f)) return true;
        return false;
    });
    // Counted after filtering: with a required count of 2, three passing fingers give an empty
    // list, not the first two.
    if (requiredFingerCount > 0 && static_cast<int>(out.size()) != requiredFingerCount) out.clear();
    return out;
}

}  // namespace vz::platform
