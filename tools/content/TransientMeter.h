#pragma once
// The punch of percussive loops: how much of each attack stands out over the sound right after
// it, and how far the vinyl clicks of a crackle rise over the hiss around them. What a
// limiter with a short release flattens is exactly this.
#include <vector>

#include "content/StereoBuffer.h"

namespace vz::tools {

class TransientMeter {
public:
    // Onsets: 1 ms windows at least 12 dB over the 20 ms before them and within 24 dB of the
    // loop's peak, at least 30 ms apart.
    static std::vector<size_t> attacks(const StereoBuffer& loop);
    // The most any attack of `before` lost of its punch (peak of its first 3 ms over the level of
    // the 15-60 ms after it) in `after` (the same loop processed), in dB; 0 without attacks.
    static float attackLossDb(const StereoBuffer& before, const StereoBuffer& after);
    // Median over the clicks of a crackle of their peak over the hiss they sit in (the upper
    // quartile of the loop's 0.5 ms levels), in dB; 0 without clicks.
    static float clickProminenceDb(const StereoBuffer& loop);
};

}  // namespace vz::tools
