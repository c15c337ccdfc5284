#pragma once
// Brings the loops of one pack to levels that sit together: every loop of a group to the group's
// integrated loudness (BS.1770), none above the loop ceiling (true peak) on its own, then the
// whole pack down so that its densest sensible arrangement (two loops of every group at once) and
// the random fills a user's grid can hold stay under their ceilings.
#include <cstdint>
#include <vector>

#include "content/FillChecker.h"
#include "content/PackChecker.h"
#include "content/StereoBuffer.h"

namespace vz::tools {

class Leveller {
public:
    // The most a loop of a group may sit under the others, when its peak stops it short.
    static constexpr double GROUP_SPREAD_LU = 2.0;

    struct Report {
        float packTrimDb = 0;           // applied to every loop of the pack
        float densePeakBefore = 0;      // linear, dense arrangement at the group targets
        float densePeak = 0;            // linear, after the trim
        bool denseOverCeiling = false;  // the trim the pack needed was more than it may take
        PackChecker::Arrangement dense;
        int loopsCappedByPeak = 0;      // loops that reached the ceiling before their target
        std::vector<double> groupLufs;  // the loudness every loop of a group was brought to
        FillChecker::Result fills;      // after the trim (when asked for)
    };

    struct Fills {
        float ceilingDb = 0;   // the fills' 95th-percentile true peak stays under this
        size_t barFrames = 0;  // 0: no fill check
        uint64_t seed = 0;
        unsigned threads = 1;
    };

    // groups[g][l] is loop l of group g; targetsDb[g] its group's level as the gated RMS of a
    // typical loop: the group's loudness is the median loudness its loops have at that level, and
    // every loop is brought to it. The pack is trimmed by at most `maxTrimDb`: past that its loops
    // would be too quiet, and the recipe's levels are wrong.
    static Report level(std::vector<std::vector<StereoBuffer>>& groups, const std::vector<float>& targetsDb,
                        float loopCeilingDb, float mixCeilingDb, float maxTrimDb, const Fills& fills);
    // Without the fill check.
    static Report level(std::vector<std::vector<StereoBuffer>>& groups, const std::vector<float>& targetsDb,
                        float loopCeilingDb, float mixCeilingDb, float maxTrimDb);
    // The mix of each group's first loop, repeated up to the longest of them.
    static StereoBuffer firstLoopsMix(const std::vector<std::vector<StereoBuffer>>& groups);
    // Integrated loudness of a loop as it repeats (LUFS); -inf for silence.
    static double loopLufs(const StereoBuffer& loop);
};

}  // namespace vz::tools
