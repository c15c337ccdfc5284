/*
 * Averages the screen movement of the filtered fingers, converts it to world movement and adds it
 * to a backlog, which is paid out to the node at once or by exponential decay.
 */
#include "platform/input/DragFollow.h"

#include <cmath>

#include "platform/input/Finger.h"
#include "platform/loop/Time.h"
#include "platform/scene/Node.h"

namespace vz::platform {

void DragFollow::update() {
    Vec3 delta{};
    const auto fingers = use.getFingers();
    if (!fingers.empty()) {
        Vec2 now{}, last{};
        for (Finger* f : fingers) {
            now = now + f->screenPosition;
            last = last + f->lastScreenPosition;
        }
        const float inv = 1.f / static_cast<float>(fingers.size());
        delta = screenDepth.convertDelta(last * inv, now * inv, camera) * sensitivity;
        delta.z = 0;
    }
    remaining_ = remaining_ + delta;
    Vec3 step = remaining_;
    if (dampening >= 0) {
        // With dampening 10 and a frame of 0.1 s, k is 1 - e^-1, so about 63% of the backlog is
        // applied; the exponential keeps the pace independent of frame rate.
        const float k = 1 - std::exp(-dampening * Time::deltaTime());
        step = remaining_ * k;
    }
    remaining_ = remaining_ - step;
    if (step.x != 0 || step.y != 0) node().setWorldPosition(node().worldPosition() + step);
}

}  // namespace vz::platform
