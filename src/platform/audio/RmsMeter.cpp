/*
 * Keeps the squares of the last window of frames in a ring with a running sum, so the work per
 * frame hardly depends on the window length. add() and reset() change the same plain fields and
 * must not overlap.
 */
#include "platform/audio/RmsMeter.h"

#include <algorithm>
#include <cmath>

namespace vz::platform {

// At least one slot, since add() takes a remainder by the size.
RmsMeter::RmsMeter(int windowFrames) : squares_(static_cast<size_t>(std::max(windowFrames, 1)), 0.0f) {}

void RmsMeter::add(const float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        float l = stereo[2 * i], r = stereo[2 * i + 1];
        float sq = 0.5f * (l * l + r * r);
        // Slots not yet filled hold 0, so subtracting them changes nothing.
        sum_ += static_cast<double>(sq) - static_cast<double>(squares_[at_]);
        squares_[at_] = sq;
        at_ = (at_ + 1) % squares_.size();
        if (filled_ < squares_.size()) ++filled_;
    }
    // The running sum drifts by rounding; once per wrap it is recomputed exactly.
    if (at_ < static_cast<size_t>(frames)) {
        sum_ = 0;
        for (float v : squares_) sum_ += static_cast<double>(v);
    }
    // Rounding can leave the sum slightly below zero, which sqrt would turn into NaN.
    rms_.store(
        filled_ ? static_cast<float>(std::sqrt(std::max(sum_, 0.0) / static_cast<double>(filled_))) : 0.0f,
        std::memory_order_relaxed);
}

void RmsMeter::reset() {
    std::fill(squares_.begin(), squares_.end(), 0.0f);
    at_ = filled_ = 0;
    sum_ = 0;
    rms_.store(0.0f, std::memory_order_relaxed);
}

}  // namespace vz::platform
