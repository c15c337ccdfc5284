#pragma once
// One touch (or the mouse, which is finger 0) from touch-down until the frame after it lifts.
// Positions are screen pixels, y down. Input owns fingers; keep a FingerRef, not a pointer,
// across frames.
#include <cstdint>
#include <deque>

#include "platform/core/Math.h"

namespace vz::platform {

enum class SwipeDirection { None, Up, Down, Left, Right };

class Finger {
public:
    int index = 0;
    uint64_t serial = 0;  // unique per touch for the whole run
    Vec2 screenPosition;
    Vec2 lastScreenPosition;  // at the end of the previous frame
    Vec2 startScreenPosition;
    float age = 0;         // unscaled seconds since it touched down
    bool down = true;      // still touching
    bool justDown = true;  // touched down this frame
    bool up = false;       // lifted this frame
    bool startedOverGui = false;
    bool held = false;                            // the hold gesture has fired
    bool tap = false;                             // tapped this frame
    SwipeDirection swipe = SwipeDirection::None;  // swiped this frame
    float maxMoveFromStart = 0;                   // farthest distance from the start so far, pixels
    Vec2 releaseVelocity;                         // pixels per second when it lifted

    Vec2 screenDelta() const { return screenPosition - lastScreenPosition; }
    Vec2 swipeScreenDelta() const { return screenPosition - startScreenPosition; }

    // Position history for the release velocity.
    void record(double time, Vec2 p);
    Vec2 velocityOver(double now, float window) const;

private:
    struct Sample {
        double t;
        Vec2 p;
    };
    std::deque<Sample> samples_;
};

}  // namespace vz::platform
