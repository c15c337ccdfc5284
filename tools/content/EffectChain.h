#pragma once
// The effects a recipe can put on a loop (content/README.md lists them). A loop is periodic, so
// every effect with memory (filters, delays, rooms, wobble) is run over the loop several times and
// only the last pass is kept: the echo of the end of the loop is heard at its start, and the seam
// stays continuous.
#include <string>
#include <vector>

#include "content/PackRecipe.h"
#include "content/StereoBuffer.h"

namespace vz::tools {

class EffectChain {
public:
    // Empty when the effect and its arguments are valid, else why not.
    static std::string check(const EffectSpec& effect);
    // Applies `effects` in order. `barFrames` sets the musical grid (delay times, gates, pumps).
    static bool apply(StereoBuffer& loop, const std::vector<EffectSpec>& effects, size_t barFrames,
                      std::string& error);
};

}  // namespace vz::tools
