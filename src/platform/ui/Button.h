#pragma once
// A pressable UI element: pressed when a finger touches down on it (it is the topmost element
// taking touches there), clicked when that finger lifts still over it. Shrinks a little while
// pressed. Main thread only.
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class Finger;

class Button : public Component {
public:
    Signal<> onClick;
    // Fired on touch-down and release (press animations, hold-to-talk buttons).
    Signal<> onPress, onRelease;
    bool interactable = true;
    float pressedScale = 0.95f;

    bool isPressed() const { return pressedFinger_ >= 0; }
    // Clicks as if tapped (keyboard, tests).
    void click();

    void onEnable() override;
    void onDisable() override;

private:
    void down(Finger& f);
    void up(Finger& f);
    bool over(const Finger& f) const;
    HandlerId downId_ = 0, upId_ = 0;
    int pressedFinger_ = -1;
    uint64_t pressedSerial_ = 0;
};

}  // namespace vz::platform
