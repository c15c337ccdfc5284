#include "content/PackFigures.h"

#include <algorithm>
#include <cmath>

#include "content/KickTuner.h"
#include "content/Leveller.h"
#include "content/ParallelRunner.h"
#include "content/TransientMeter.h"
#include "content/TruePeak.h"

namespace vz::tools {

PackFigures::Figures PackFigures::measure(const PackChecker::Groups& groups,
                                          const PackChecker::Arrangement& dense, size_t barFrames,
                                          uint64_t fillSeed, unsigned threads, const Marks& marks,
                                          int fills) {
    Figures f;
    std::vector<std::pair<size_t, size_t>> index;
    f.loops.resize(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        f.loops[g].resize(groups[g].size());
        for (size_t l = 0; l < groups[g].size(); ++l) index.emplace_back(g, l);
    }
    ParallelRunner::run(index.size(), threads, [&](size_t i, unsigned) {
        const auto [g, l] = index[i];
        const StereoBuffer& a = groups[g][l];
        Loop& m = f.loops[g][l];
        m.truePeak = TruePeak::of(a, true);
        m.lufs = Leveller::loopLufs(a);
        m.image = StereoImage::measure(a);
        m.stats = LoopAnalyzer::analyze(a, false);
        if (g < marks.crackle.size() && l < marks.crackle[g].size() && marks.crackle[g][l])
            m.clickProminenceDb = TransientMeter::clickProminenceDb(a);
        if (g < marks.kickOnsets.size() && l < marks.kickOnsets[g].size() &&
            !marks.kickOnsets[g][l].empty()) {
            m.kickHz = KickTuner::pitchHz(a, marks.kickOnsets[g][l], marks.kickVoiceHz[g][l]);
            m.kickOffSemitones = KickTuner::semitonesToKey(m.kickHz, marks.key);
        }
    });
    f.densePeak = TruePeak::of(PackChecker::mix(groups, dense), true);
    if (fills > 0) f.fills = FillChecker::run(groups, barFrames, fillSeed, threads, fills);
    for (const auto& g : f.loops) {
        double lo = INFINITY, hi = -INFINITY;
        for (const Loop& m : g) {
            f.loudestLoop = std::max(f.loudestLoop, m.truePeak);
            f.lowestCorrelation = std::min(f.lowestCorrelation, m.image.correlation);
            f.largestMonoLossDb = std::max(f.largestMonoLossDb, m.image.monoLossDb);
            f.clicks += m.stats.click ? 1 : 0;
            if (std::fabs(m.kickOffSemitones) > std::fabs(f.worstKickOffSemitones))
                f.worstKickOffSemitones = m.kickOffSemitones;
            if (m.clickProminenceDb != 0)
                f.lowestClickProminenceDb = f.lowestClickProminenceDb == 0
                                                ? m.clickProminenceDb
                                                : std::min(f.lowestClickProminenceDb, m.clickProminenceDb);
            if (!std::isfinite(m.lufs)) continue;
            lo = std::min(lo, m.lufs);
            hi = std::max(hi, m.lufs);
        }
        f.spreadLu.push_back(hi >= lo ? hi - lo : 0.0);
        f.widestSpreadLu = std::max(f.widestSpreadLu, f.spreadLu.back());
    }
    return f;
}

}  // namespace vz::tools
