#pragma once
// The microphone's looping capture buffer: mono float samples at a rate, `length()` samples long,
// written round and round by one capture thread and read behind the writer by the main thread.
//
// Positions are absolute: written() counts every sample since the capture began, so a reader
// that comes back late can tell how far the writer went, and overrun() tells whether the
// samples it wants were already written over. Samples are stored as relaxed atomics so that a
// late reader racing the writer reads stale values, which overrun() then reports, never a torn
// one. write() is for the capture thread only; everything else for any thread.
#include <atomic>
#include <cstdint>
#include <memory>

namespace vz::platform {

class MicRing {
public:
    MicRing(int frequency, int lengthSamples);

    int frequency() const { return frequency_; }
    int length() const { return length_; }

    // Capture thread: appends `n` samples at the write position, wrapping at the end.
    void write(const float* samples, int n);
    // Samples written since the capture began.
    int64_t written() const { return written_.load(std::memory_order_acquire); }
    // The write position within the ring (samples from its start).
    int position() const { return static_cast<int>(written() % length_); }

    // Copies `n` samples starting at absolute sample `from` (a read past the ring's end goes on
    // at its start).
    void read(float* out, int n, int64_t from) const;
    // True when samples from absolute index `from` on have already been written over (the writer
    // is more than a whole ring ahead of them).
    bool overrun(int64_t from) const { return written() - from > length_; }

private:
    const int frequency_;
    const int length_;
    std::unique_ptr<std::atomic<float>[]> data_;
    std::atomic<int64_t> written_{0};
};

}  // namespace vz::platform
