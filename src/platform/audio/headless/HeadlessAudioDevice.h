#pragma once
// Deterministic output for tests, headless sessions and exports: nothing plays on its own; each
// render(n) mixes exactly n frames on the calling thread (the app pulls 735 frames per 1/60 s
// frame). The calling thread acts as the audio thread for that call: pull from one thread only.
#include <span>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace vz::platform {

class HeadlessAudioDevice : public AudioDevice {
public:
    HeadlessAudioDevice();

    bool start(Mixer& mixer) override;
    void stop() override { mixer_ = nullptr; }
    bool isPulling() const override { return mixer_ != nullptr; }
    const char* name() const override { return "headless"; }
    bool realTime() const override { return false; }

    // Mixes `frames` frames (interleaved stereo) and returns them; valid until the next render.
    // Silence when not started.
    std::span<const float> render(int frames);
    // Same, into the caller's buffer of frames * 2 floats.
    void renderInto(float* out, int frames);
    // Frames rendered since start.
    int64_t framesRendered() const { return rendered_; }
    // Headless, the frames are the clock: frame f is handed over at f / 44100 s.
    double secondsOfOutputFrame(int64_t frame) const override {
        return static_cast<double>(frame) / AudioFormat::kSampleRate;
    }

private:
    Mixer* mixer_ = nullptr;
    std::vector<float> block_;
    int64_t rendered_ = 0;
};

}  // namespace vz::platform
