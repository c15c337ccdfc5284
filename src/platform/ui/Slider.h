#pragma once
// A horizontal slider: a finger that touches down on it (it being the topmost element there)
// sets the value from its place along the node's width and drags it while it stays down. The
// fill (an image child, optional) grows from the left edge to the value. Main thread only.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class Finger;
class Node;

class Slider : public Component {
public:
    float minValue = 0, maxValue = 1;
    Node* fill = nullptr;  // stretched from the left edge to the value
    bool interactable = true;

    float value() const { return value_; }
    // Sets the value (clamped into the range); reports a change unless `notify` is false.
    void setValue(float v, bool notify = true);
    // The value at a screen point along the slider (clamped into the range).
    float valueAt(Vec2 screenPx) const;
    bool isDragged() const { return finger_ >= 0; }

    // Every change, by a finger or by setValue.
    Signal<float> onValueChanged;

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void down(Finger& f);
    void render();

    float value_ = 0;
    int finger_ = -1;
    uint64_t serial_ = 0;
};

}  // namespace vz::platform
