/*
 * Sets levels in place in two stages: each sounding loop gets its own gain towards its group's
 * target, then one common trim lowers the whole pack if its dense arrangement peaks too high. The
 * order matters, as that peak depends on the gains of the first stage.
 */
#include "content/Leveller.h"

#include <algorithm>
#include <cmath>

namespace vz::tools {

namespace {
float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
}  // namespace

StereoBuffer Leveller::firstLoopsMix(const std::vector<std::vector<StereoBuffer>>& groups) {
    size_t longest = 0;
    for (const auto& g : groups) {
        if (!g.empty()) longest = std::max(longest, g.front().frames());
    }
    StereoBuffer mix(longest);
    for (const auto& g : groups) {
        if (!g.empty()) mix.mixTiled(g.front(), 1.0f);
    }
    return mix;
}

Leveller::Report Leveller::level(std::vector<std::vector<StereoBuffer>>& groups,
                                 const std::vector<float>& targetsDb, float loopCeilingDb, float mixCeilingDb,
                                 float maxTrimDb) {
    Report report;
    const float loopCeiling = dbToGain(loopCeilingDb);
    for (size_t g = 0; g < groups.size(); ++g) {
        // Throws if a group has no target.
        const float target = dbToGain(targetsDb.at(g));
        for (StereoBuffer& loop : groups[g]) {
            const float level = loop.gatedRms();
            const float peak = loop.peak();
            // A silent loop stays as it is; its gain would divide by zero.
            if (level <= 0 || peak <= 0) continue;
            float gain = target / level;
            // With level 0.1, peak 0.8, target 0.2 and ceiling 0.9, a gain of 2 would peak at 1.6,
            // so it becomes 1.125.
            if (peak * gain > loopCeiling) {
                gain = loopCeiling / peak;
                ++report.loopsCappedByPeak;
            }
            loop.scale(gain);
        }
    }
    report.dense = PackChecker::denseArrangement(groups);
    report.densePeakBefore = report.dense.peak;
    const float mixCeiling = dbToGain(mixCeilingDb);
    float trim = 1.0f;
    if (report.dense.peak > mixCeiling) {
        // A peak of 1.8 under a ceiling of 0.9 asks for 0.5, but a 3 dB limit stops at about 0.71
        // and the pack is reported over the ceiling.
        trim = std::max(mixCeiling / report.dense.peak, dbToGain(-maxTrimDb));
        for (auto& g : groups) {
            for (StereoBuffer& loop : g) loop.scale(trim);
        }
    }
    report.packTrimDb = 20.0f * std::log10(trim);
    // One gain on every loop scales their sum alike, so the arrangement need not be mixed again.
    report.dense.peak *= trim;
    report.densePeak = report.dense.peak;
    // A hair of tolerance for the float rounding of the trim itself.
    report.denseOverCeiling = report.densePeak > mixCeiling * 1.0001f;
    return report;
}

}  // namespace vz::tools
