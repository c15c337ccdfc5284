#pragma once
// The user's setting of the true-peak limiter on the final mix ("LimiterSwitch" in More): on
// unless switched off, kept in the stored preferences, and given to the engine's mixer, from
// which playback, both export paths and the render command all take it. Main thread only.
namespace vz {

class MasterLimiter {
public:
    static constexpr const char* ENABLED_KEY = "LIMITER_ON";

    // The stored setting (on by default).
    static bool isOn();
    // Stores the setting and applies it.
    static void setOn(bool on);
    // Gives the stored setting to the engine (start-up).
    static void apply();
    // Uses `on` until the app ends without storing it (the render command's --limiter).
    static void applyForThisRun(bool on);
};

}  // namespace vz
