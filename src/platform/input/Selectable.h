#pragma once
// A selection handle on an object: fingers select it (a selector picking what lies under a
// touch, or code), and while selected it turns the gestures of its selecting fingers into its
// own events. A selecting finger that lifts raises onSelectUp and leaves; the selection ends
// (onDeselect) when the last one has left, or at deselect().
#include <vector>

#include "platform/input/FingerRef.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class Finger;

class Selectable : public Component {
public:
    Signal<Finger&> onSelect;
    Signal<Finger&> onTap;       // a selecting finger tapped
    Signal<Finger&> onHeldDown;  // a selecting finger was held down
    Signal<Finger&> onSelectUp;  // a selecting finger lifted
    Signal<> onDeselect;

    // Adds a selecting finger (a finger already lifted, or one already selecting, is ignored).
    void select(Finger& finger);
    void deselect();
    bool isSelected() const { return !fingers_.empty(); }
    bool isSelectedBy(const Finger& finger) const;
    std::vector<Finger*> selectingFingers() const;

    void onDisable() override;

    // Called by Input for each gesture of a finger.
    static void dispatchTap(Finger& f);
    static void dispatchHeld(Finger& f);
    static void dispatchUp(Finger& f);
    // The finger is gone: every selection drops it.
    static void forgetFinger(const Finger& f);

private:
    template <typename Fn>
    static void forEachSelectedBy(const Finger& f, Fn fn);
    void dropFinger(const Finger& f);
    static std::vector<Selectable*>& selected();

    std::vector<FingerRef> fingers_;
};

}  // namespace vz::platform
