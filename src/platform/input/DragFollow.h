#pragma once
// Moves its object with its fingers: each frame, by the world movement of the fingers' screen
// centre (through the world camera at the object's plane). With dampening below 0 the object
// follows at once; otherwise the remaining movement is fed in gradually.
#include "platform/core/Math.h"
#include "platform/input/FingerFilter.h"
#include "platform/input/ScreenDepth.h"
#include "platform/scene/Component.h"

namespace vz::platform {

class Camera;

class DragFollow : public Component {
public:
    FingerFilter use{FingerFilter::Mode::ManuallyAddedFingers};
    float sensitivity = 1;
    float dampening = -1;
    ScreenDepth screenDepth;
    const Camera* camera = nullptr;  // null: the main camera

    DragFollow() { use.ignoreStartedOverGui = false; }

    void addFinger(const Finger& f) { use.addFinger(f); }
    void removeFinger(const Finger& f) { use.removeFinger(f); }
    void removeAllFingers() { use.removeAllFingers(); }

    void update() override;
    void onDisable() override { remaining_ = {}; }

private:
    Vec3 remaining_{};
};

}  // namespace vz::platform
