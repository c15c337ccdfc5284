#pragma once
// Generated sources for FX loops: white noise (shaped by the filters and envelopes of the recipe)
// and vinyl crackle (sparse clicks over a faint hiss).
#include <cstdint>
#include <string>

#include "content/StereoBuffer.h"

namespace vz::tools {

class NoiseSource {
public:
    // `kind` is "noise" or "crackle"; `amount` scales the level (noise) or the click density (crackle).
    // The result is `frames` long and already periodic.
    static StereoBuffer render(const std::string& kind, size_t frames, float amount, uint64_t seed);
};

}  // namespace vz::tools
