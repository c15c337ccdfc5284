#pragma once
// An on/off switch the user flips: a click on its Button flips `isOn` and reports it; the track
// takes the on or off colour and the knob slides to its side. Main thread only.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"
#include "platform/tween/Tween.h"

namespace vz::platform {

class Button;
class Node;
class UIImage;

class Toggle : public Component {
public:
    UIImage* track = nullptr;  // null: the UIImage on the node
    Node* knob = nullptr;      // optional; slides between the ends of the track
    Color onColor{0.42f, 0.39f, 1, 1}, offColor{0.3f, 0.31f, 0.36f, 1};
    float slideSeconds = 0.15f;
    bool interactable = true;

    bool isOn() const { return isOn_; }
    // Sets the state; reports a change unless `notify` is false.
    void setIsOn(bool on, bool notify = true);

    Signal<bool> onValueChanged;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void render(bool animate);
    bool isOn_ = false;
    Button* button_ = nullptr;
    Tween slide_;
};

}  // namespace vz::platform
