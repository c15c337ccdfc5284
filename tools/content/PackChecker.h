#pragma once
// Checks across the loops of one pack that a user would hear when combining them: loops of a group
// that are near copies of each other, and the peak of the densest sensible arrangement (two loops of
// every group at once), which the app's final limit would otherwise clip.
#include <array>
#include <string>
#include <vector>

#include "content/PackRecipe.h"
#include "content/StereoBuffer.h"

namespace vz::tools {

class PackChecker {
public:
    using Groups = std::vector<std::vector<StereoBuffer>>;

    struct NearCopy {
        size_t group = 0;
        size_t a = 0;
        size_t b = 0;
        double correlation = 0;
        double envelope = 0;  // similarity of how the two move (envelopeSimilarity)
    };

    struct Arrangement {
        std::vector<std::array<size_t, 2>> loops;  // per group: the two loops played (equal if one)
        float peak = 0;                            // linear, true peak of the repeating mix
        size_t frames = 0;
    };

    // Correlation of the mono sums at the bar grid (the shorter loop repeated under the longer):
    // 1 for the same loop, near 0 for unrelated material.
    static double correlation(const StereoBuffer& a, const StereoBuffer& b);
    // Correlation of the loops' band envelopes (10 ms levels, means taken out): 1 for loops that
    // rise and fall alike, whatever their waveforms.
    static double envelopeSimilarity(const StereoBuffer& a, const StereoBuffer& b);
    // Pairs of loops of a group whose recipes say the same (names aside): {group, a, b}.
    static std::vector<std::array<size_t, 3>> identicalRecipes(const PackRecipe& pack);
    // What a loop's recipe says about its sound, as text.
    static std::string fingerprint(const LoopRecipe& loop);
    // Every pair of loops of a group correlating, by waveform or by envelope, at `limit` or more,
    // worked out on `threads` threads.
    static std::vector<NearCopy> nearCopies(const Groups& groups, double limit, unsigned threads = 1);

    // The two loudest loops of every group together, all from the first bar, repeated up to the
    // longest: "loudest" once by peak and once by level, whichever of the two mixes peaks higher.
    static Arrangement denseArrangement(const Groups& groups);
    static StereoBuffer mix(const Groups& groups, const Arrangement& arrangement);
};

}  // namespace vz::tools
