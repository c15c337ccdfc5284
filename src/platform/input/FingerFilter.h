#pragma once
// Which fingers drive a behaviour: every finger or only those added by hand, optionally only
// fingers that did not start over the UI, only those selecting a given selectable, and only
// when exactly a given number of fingers pass.
#include <vector>

#include "platform/input/FingerRef.h"

namespace vz::platform {

class Finger;
class Selectable;

class FingerFilter {
public:
    enum class Mode { AllFingers, ManuallyAddedFingers };

    Mode mode = Mode::AllFingers;
    bool ignoreStartedOverGui = true;
    int requiredFingerCount = 0;  // 0: any number
    // Not owned; usually a component of the same object.
    const Selectable* requiredSelectable = nullptr;

    FingerFilter() = default;
    explicit FingerFilter(Mode m) : mode(m) {}

    void addFinger(const Finger& f);
    void removeFinger(const Finger& f);
    void removeAllFingers();
    // Fingers that pass now; lifted fingers are dropped from the added ones.
    std::vector<Finger*> getFingers(bool ignoreUp = false);

private:
    std::vector<FingerRef> added_;
};

}  // namespace vz::platform
