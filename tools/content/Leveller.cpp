#include "content/Leveller.h"

#include <algorithm>
#include <cmath>

#include "content/LoudnessMeter.h"
#include "content/ParallelRunner.h"
#include "content/TruePeak.h"

namespace vz::tools {

namespace {
float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
float toDb(float linear) { return 20.0f * std::log10(std::max(linear, 1e-12f)); }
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

double Leveller::loopLufs(const StereoBuffer& loop) {
    // A short loop is measured over a few repeats: the meter's 400 ms blocks then see it as a
    // listener hears it, going round.
    const size_t want = StereoBuffer::RATE * 3;
    if (loop.empty() || loop.frames() >= want) return LoudnessMeter::integratedLufs(loop);
    StereoBuffer tiled((want + loop.frames() - 1) / loop.frames() * loop.frames());
    tiled.mixTiled(loop, 1.0f);
    return LoudnessMeter::integratedLufs(tiled);
}

Leveller::Report Leveller::level(std::vector<std::vector<StereoBuffer>>& groups,
                                 const std::vector<float>& targetsDb, float loopCeilingDb, float mixCeilingDb,
                                 float maxTrimDb) {
    return level(groups, targetsDb, loopCeilingDb, mixCeilingDb, maxTrimDb, Fills{});
}

Leveller::Report Leveller::level(std::vector<std::vector<StereoBuffer>>& groups,
                                 const std::vector<float>& targetsDb, float loopCeilingDb, float mixCeilingDb,
                                 float maxTrimDb, const Fills& fills) {
    Report report;
    const float loopCeiling = dbToGain(loopCeilingDb);
    // Every loop's loudness, level and true peak, measured once on a few threads: all three
    // scale with the gain.
    struct Measured {
        double lufs = -INFINITY;
        float level = 0;
        float peak = 0;
    };
    std::vector<std::vector<Measured>> m(groups.size());
    std::vector<std::pair<size_t, size_t>> index;
    for (size_t g = 0; g < groups.size(); ++g) {
        m[g].resize(groups[g].size());
        for (size_t l = 0; l < groups[g].size(); ++l) index.emplace_back(g, l);
    }
    ParallelRunner::run(index.size(), std::max(1u, fills.threads), [&](size_t i, unsigned) {
        const auto [g, l] = index[i];
        const StereoBuffer& loop = groups[g][l];
        Measured& x = m[g][l];
        x.level = loop.gatedRms();
        x.peak = TruePeak::of(loop, true);
        if (x.level > 0 && x.peak > 0) x.lufs = loopLufs(loop);
    });
    for (size_t g = 0; g < groups.size(); ++g) {
        const float target = targetsDb.at(g);
        // Each loop's loudness as it would be at the group's level; their median is the group's.
        std::vector<double> atTarget;
        for (const Measured& x : m[g]) {
            if (std::isfinite(x.lufs)) atTarget.push_back(x.lufs + target - toDb(x.level));
        }
        double groupLufs = -INFINITY;
        if (!atTarget.empty()) {
            std::sort(atTarget.begin(), atTarget.end());
            const size_t n = atTarget.size();
            groupLufs = n % 2 ? atTarget[n / 2] : 0.5 * (atTarget[n / 2 - 1] + atTarget[n / 2]);
        }
        // A loop its ceiling stops short (a crackle's clicks, a spiky hit) pulls the group down,
        // so that no loop of it sits more than GROUP_SPREAD_LU under the others.
        for (const Measured& x : m[g]) {
            if (!std::isfinite(x.lufs) || !std::isfinite(groupLufs)) continue;
            const double reach = x.lufs + toDb(loopCeiling / x.peak);
            groupLufs = std::min(groupLufs, reach + GROUP_SPREAD_LU);
        }
        report.groupLufs.push_back(groupLufs);
        for (size_t l = 0; l < groups[g].size(); ++l) {
            const Measured& x = m[g][l];
            if (x.level <= 0 || x.peak <= 0) continue;
            float gain = std::isfinite(x.lufs) && std::isfinite(groupLufs)
                             ? static_cast<float>(std::pow(10.0, (groupLufs - x.lufs) / 20.0))
                             : dbToGain(target) / x.level;
            if (x.peak * gain > loopCeiling) {
                gain = loopCeiling / x.peak;
                ++report.loopsCappedByPeak;
            }
            groups[g][l].scale(gain);
        }
    }
    report.dense = PackChecker::denseArrangement(groups);
    report.densePeakBefore = report.dense.peak;
    const float mixCeiling = dbToGain(mixCeilingDb);
    const float maxTrim = dbToGain(-maxTrimDb);
    float trim = 1.0f;
    if (report.dense.peak > mixCeiling) trim = mixCeiling / report.dense.peak;
    if (fills.barFrames > 0) {
        // The fills scale with the pack: one run at the dense trim tells how much more they need.
        const float fillCeiling = dbToGain(fills.ceilingDb);
        const FillChecker::Result f = FillChecker::run(groups, fills.barFrames, fills.seed, fills.threads);
        if (f.p95 * trim > fillCeiling) trim = fillCeiling / f.p95;
        report.fills = f;
    }
    trim = std::max(trim, maxTrim);
    if (trim < 1.0f) {
        for (auto& g : groups) {
            for (StereoBuffer& loop : g) loop.scale(trim);
        }
    }
    for (float& p : report.fills.peaks) p *= trim;
    report.fills.p95 *= trim;
    report.fills.worst *= trim;
    report.fills.overFullScale = 0;
    for (float p : report.fills.peaks) report.fills.overFullScale += p > 1.0f ? 1.0 : 0.0;
    if (!report.fills.peaks.empty())
        report.fills.overFullScale /= static_cast<double>(report.fills.peaks.size());
    report.packTrimDb = 20.0f * std::log10(trim);
    report.dense.peak *= trim;
    report.densePeak = report.dense.peak;
    // A hair of tolerance for the float rounding of the trim itself.
    report.denseOverCeiling = report.densePeak > mixCeiling * 1.0001f ||
                              (fills.barFrames > 0 && report.fills.p95 > dbToGain(fills.ceilingDb) * 1.0001f);
    return report;
}

}  // namespace vz::tools
