#pragma once
// Frame clock of the main loop. Main thread only.
#include <cstdint>

namespace vz::platform {

class Time {
public:
    // Frames begun so far (the first frame is 1).
    static int64_t frameCount();
    // Scaled seconds of the current frame and since start.
    static float deltaTime();
    static double time();
    // Unscaled seconds of the current frame and since start.
    static float unscaledDeltaTime();
    static double unscaledTime();
    // 0 freezes scaled time (routines waiting on seconds, tweens); 1 is normal.
    static float timeScale();
    static void setTimeScale(float scale);

    // Starts the next frame with `unscaledDt` seconds since the previous one (the loop calls it).
    static void beginFrame(float unscaledDt);
    // Back to frame 0, time 0, scale 1 (tests, a new app instance).
    static void reset();
};

}  // namespace vz::platform
