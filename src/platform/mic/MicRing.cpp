/*
 * A ring of atomic samples addressed by absolute index modulo the length.
 */
#include "platform/mic/MicRing.h"

#include <algorithm>

namespace vz::platform {

// A length below 1 becomes 1, which keeps the modulo valid.
MicRing::MicRing(int frequency, int lengthSamples)
    : frequency_(frequency),
      length_(std::max(lengthSamples, 1)),
      data_(new std::atomic<float>[static_cast<size_t>(length_)]) {
    for (int i = 0; i < length_; ++i) data_[static_cast<size_t>(i)].store(0.0f, std::memory_order_relaxed);
}

void MicRing::write(const float* samples, int n) {
    int64_t w = written_.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        data_[static_cast<size_t>((w + i) % length_)].store(samples[i], std::memory_order_relaxed);
    // Stored after the samples, so whoever sees the new count sees them too.
    written_.store(w + n, std::memory_order_release);
}

void MicRing::read(float* out, int n, int64_t from) const {
    // Pairs with write's release: samples behind written() are visible.
    (void)written_.load(std::memory_order_acquire);
    // With length 8, n 4 and from 14, slots 6, 7, 0, 1 are read.
    for (int i = 0; i < n; ++i)
        out[i] = data_[static_cast<size_t>((from + i) % length_)].load(std::memory_order_relaxed);
}

}  // namespace vz::platform
