/*
 * Holds the frame clock in file-level variables; beginFrame() advances them together, so both
 * times stay the same between two calls.
 */
#include "platform/loop/Time.h"

namespace vz::platform {
namespace {
int64_t g_frame = 0;
float g_dt = 0, g_udt = 0, g_scale = 1;
double g_time = 0, g_utime = 0;
}  // namespace

int64_t Time::frameCount() { return g_frame; }
float Time::deltaTime() { return g_dt; }
double Time::time() { return g_time; }
float Time::unscaledDeltaTime() { return g_udt; }
double Time::unscaledTime() { return g_utime; }
float Time::timeScale() { return g_scale; }
void Time::setTimeScale(float scale) { g_scale = scale < 0 ? 0 : scale; }

void Time::beginFrame(float unscaledDt) {
    ++g_frame;
    g_udt = unscaledDt;
    // A scale set during a frame counts from the next one: 0.02 s at scale 0.5 adds 0.01.
    g_dt = unscaledDt * g_scale;
    g_utime += g_udt;
    g_time += g_dt;
}

void Time::reset() {
    g_frame = 0;
    g_dt = g_udt = 0;
    g_scale = 1;
    g_time = g_utime = 0;
}

}  // namespace vz::platform
