/*
 * Keeps the newest 32 timed positions of a finger and derives its average velocity from the first
 * sample inside a time window to the newest one.
 */
#include "platform/input/Finger.h"

namespace vz::platform {

void Finger::record(double time, Vec2 p) {
    samples_.push_back({time, p});
    while (samples_.size() > 32) samples_.pop_front();
}

Vec2 Finger::velocityOver(double now, float window) const {
    if (samples_.empty()) return {};
    const Sample& last = samples_.back();
    const Sample* from = &samples_.front();
    for (const Sample& s : samples_) {
        if (now - s.t <= window) {
            from = &s;
            break;
        }
    }
    const double dt = last.t - from->t;
    // Samples recorded at one and the same time span no duration and give zero velocity.
    if (dt <= 1e-6) return {};
    return (last.p - from->p) * static_cast<float>(1.0 / dt);
}

}  // namespace vz::platform
