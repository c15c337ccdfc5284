#pragma once
// Brings the loops of one pack to levels that sit together: every loop of a group to the group's
// target (gated RMS), none above the loop ceiling on its own, then the whole pack down so that its
// densest sensible arrangement (two loops of every group at once) stays under the mix ceiling.
#include <vector>

#include "content/PackChecker.h"
#include "content/StereoBuffer.h"

namespace vz::tools {

class Leveller {
public:
    struct Report {
        float packTrimDb = 0;           // applied to every loop of the pack
        float densePeakBefore = 0;      // linear, dense arrangement at the group targets
        float densePeak = 0;            // linear, after the trim
        bool denseOverCeiling = false;  // the trim the pack needed was more than it may take
        PackChecker::Arrangement dense;
        int loopsCappedByPeak = 0;  // loops that reached the ceiling before their target
    };

    // groups[g][l] is loop l of group g; targetsDb[g] its group's target. The pack is trimmed by
    // at most `maxTrimDb`: past that its loops would be too quiet, and the recipe's levels are wrong.
    static Report level(std::vector<std::vector<StereoBuffer>>& groups, const std::vector<float>& targetsDb,
                        float loopCeilingDb, float mixCeilingDb, float maxTrimDb);
    // The mix of each group's first loop, repeated up to the longest of them.
    static StereoBuffer firstLoopsMix(const std::vector<std::vector<StereoBuffer>>& groups);
};

}  // namespace vz::tools
