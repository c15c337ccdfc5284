#pragma once
// Interleaved stereo float audio at 44100 Hz: the working format of every loop the builder renders.
#include <cstddef>
#include <vector>

namespace vz::tools {

class StereoBuffer {
public:
    static constexpr int RATE = 44100;

    StereoBuffer() = default;
    explicit StereoBuffer(size_t frames) : data_(frames * 2, 0.0f) {}

    size_t frames() const { return data_.size() / 2; }
    bool empty() const { return data_.empty(); }
    void resize(size_t frames) { data_.resize(frames * 2, 0.0f); }
    void clear() { data_.clear(); }

    float* data() { return data_.data(); }
    const float* data() const { return data_.data(); }
    float& left(size_t frame) { return data_[frame * 2]; }
    float& right(size_t frame) { return data_[frame * 2 + 1]; }
    float left(size_t frame) const { return data_[frame * 2]; }
    float right(size_t frame) const { return data_[frame * 2 + 1]; }

    // Adds `src` (scaled by per-channel gains) starting at frame `at`, growing this buffer as needed.
    void mixIn(const StereoBuffer& src, size_t at, float gainLeft, float gainRight);
    void mixIn(const StereoBuffer& src, size_t at, float gain = 1.0f) { mixIn(src, at, gain, gain); }
    // Adds `src` repeated end to end over the whole of this buffer (shorter loops under a longer mix).
    void mixTiled(const StereoBuffer& src, float gain);

    // Everything past `loopFrames` is added back onto the start, wrapping as often as needed, and the
    // buffer is cut to `loopFrames`: a release tail then rings into the next pass of the loop.
    void foldTail(size_t loopFrames);

    void scale(float gain);
    void reverse();
    // Linear ramps over the first / last `frames` frames.
    void fadeIn(size_t frames);
    void fadeOut(size_t frames);

    float peak() const;
    float rms() const;
    // RMS over the 20 ms windows that carry sound (louder than -60 dBFS and within 20 dB of the
    // loudest part): what a listener hears as the level of a sparse loop.
    float gatedRms() const;

private:
    std::vector<float> data_;
};

}  // namespace vz::tools
