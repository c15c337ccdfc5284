#pragma once
// Root mean square of the last `window` frames of interleaved stereo audio, over both channels.
// add() on the audio thread (no allocation: the window is allocated up front); rms() from any
// thread.
#include <atomic>
#include <vector>

namespace vz::platform {

class RmsMeter {
public:
    explicit RmsMeter(int windowFrames = 44100);

    void add(const float* stereo, int frames);
    // Over the frames seen so far when fewer than a window have passed; 0 before any.
    float rms() const { return rms_.load(std::memory_order_relaxed); }
    void reset();

private:
    std::vector<float> squares_;  // per frame: (l*l + r*r) / 2
    size_t at_ = 0;
    size_t filled_ = 0;
    double sum_ = 0;
    std::atomic<float> rms_{0.0f};
};

}  // namespace vz::platform
