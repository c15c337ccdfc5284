#pragma once
// What a user's grid can do to a pack's peaks: seeded random fills of the kind the grid allows
// (two loops of every group, each starting at any of the first eight bars and playing once, at
// most fifteen loops, one a track) mixed at full level, and the true peak of each. The same seed
// gives the same fills, so the figures before encoding and after decoding compare.
#include <cstdint>
#include <vector>

#include "content/StereoBuffer.h"

namespace vz::tools {

class FillChecker {
public:
    using Groups = std::vector<std::vector<StereoBuffer>>;
    static constexpr int FILLS = 300;
    static constexpr int MAX_LOOPS = 15;  // the grid's tracks
    static constexpr int START_BARS = 8;

    struct Result {
        std::vector<float> peaks;  // linear, one per fill
        float p95 = 0;             // linear: 95 % of the fills peak at or under this
        float worst = 0;
        double overFullScale = 0;  // share of the fills going over 0 dBFS
    };

    static Result run(const Groups& groups, size_t barFrames, uint64_t seed, unsigned threads,
                      int fills = FILLS);
};

}  // namespace vz::tools
