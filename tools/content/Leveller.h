#pragma once
// Brings the loops of one pack to levels that sit together: every loop of a group to the group's
// target (gated RMS), none above the loop ceiling on its own, then the whole pack down if the mix of
// every group's first loop would go over the mix ceiling.
#include <vector>

#include "content/StereoBuffer.h"

namespace vz::tools {

class Leveller {
public:
    struct Report {
        float packTrimDb = 0;         // applied to every loop of the pack
        float firstLoopsMixPeak = 0;  // linear, after levelling
        int loopsCappedByPeak = 0;    // loops that reached the ceiling before their target
    };

    // groups[g][l] is loop l of group g; targetsDb[g] its group's target.
    static Report level(std::vector<std::vector<StereoBuffer>>& groups, const std::vector<float>& targetsDb,
                        float loopCeilingDb, float mixCeilingDb);
    // The mix of each group's first loop, repeated up to the longest of them.
    static StereoBuffer firstLoopsMix(const std::vector<std::vector<StereoBuffer>>& groups);
};

}  // namespace vz::tools
