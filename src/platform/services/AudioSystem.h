#pragma once
// The app's one audio engine: on the sound card (SDL) or, headless, on a pulled device that
// renders exactly one frame's worth of audio at the end of each engine frame, so sessions and
// tests are deterministic. Polled at the start of each frame (director events, hand-backs).
// Main thread only.
namespace vz::platform {

class AudioEngine;

class AudioSystem {
public:
    // Makes a fresh engine (replacing one made before) and starts its device. Never null: without
    // a sound card the device keeps time silently (logged).
    static AudioEngine* start(bool headless);
    // The running engine, or null before start.
    static AudioEngine* engine();
    static bool headless();
    // Stops and frees the engine.
    static void shutdown();

    // First thing in a frame.
    static void poll();
    // End of a frame of `seconds`: a headless device renders that long (735 frames at 60 fps).
    static void pull(float seconds);
};

}  // namespace vz::platform
