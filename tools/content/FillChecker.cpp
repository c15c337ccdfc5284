#include "content/FillChecker.h"

#include <algorithm>

#include "content/ParallelRunner.h"
#include "content/Random.h"
#include "content/TruePeak.h"

namespace vz::tools {

FillChecker::Result FillChecker::run(const Groups& groups, size_t barFrames, uint64_t seed, unsigned threads,
                                     int fills) {
    Result r;
    if (fills <= 0 || barFrames == 0) return r;
    r.peaks.assign(static_cast<size_t>(fills), 0.0f);
    std::vector<std::vector<float>> scratch(std::max(1u, threads));
    ParallelRunner::run(static_cast<size_t>(fills), threads, [&](size_t f, unsigned w) {
        Random rng(seed ^ (0x9E3779B97F4A7C15ULL * (f + 1)));
        struct Pick {
            const StereoBuffer* loop;
            size_t start;
        };
        std::vector<Pick> picks;
        for (const auto& g : groups) {
            if (g.empty()) continue;
            const size_t a = static_cast<size_t>(rng.next() % g.size());
            picks.push_back({&g[a], 0});
            if (g.size() > 1) {
                size_t b = static_cast<size_t>(rng.next() % (g.size() - 1));
                if (b >= a) ++b;
                picks.push_back({&g[b], 0});
            }
        }
        // One loop a track: a fill over more tracks than the grid has loses random loops.
        while (picks.size() > static_cast<size_t>(MAX_LOOPS))
            picks.erase(picks.begin() + static_cast<long>(rng.next() % picks.size()));
        size_t end = 0;
        for (Pick& p : picks) {
            p.start = static_cast<size_t>(rng.next() % START_BARS) * barFrames;
            end = std::max(end, p.start + p.loop->frames());
        }
        // Mixed a bar at a time (with the interpolator's reach either side) into a buffer that
        // stays in the cache; the loops themselves are read once.
        const size_t reach = TruePeak::REACH + 1;
        std::vector<float>& mix = scratch[w];
        float best = 0;
        for (size_t bar = 0; bar * barFrames < end; ++bar) {
            const size_t from = bar * barFrames >= reach ? bar * barFrames - reach : 0;
            const size_t to = std::min(end, (bar + 1) * barFrames + reach);
            mix.assign((to - from) * 2, 0.0f);
            for (const Pick& p : picks) {
                const size_t a = std::max(from, p.start);
                const size_t z = std::min(to, p.start + p.loop->frames());
                if (a >= z) continue;
                const float* __restrict s = p.loop->data() + (a - p.start) * 2;
                float* __restrict d = mix.data() + (a - from) * 2;
                const size_t count = (z - a) * 2;
                for (size_t i = 0; i < count; ++i) d[i] += s[i];
            }
            const size_t inFrom = bar * barFrames - from;
            const size_t inTo = std::min(end, (bar + 1) * barFrames) - from;
            best = TruePeak::ofRange(mix.data(), to - from, inFrom, inTo, best);
        }
        r.peaks[f] = best;
    });
    std::vector<float> sorted = r.peaks;
    std::sort(sorted.begin(), sorted.end());
    r.p95 = sorted[std::min(sorted.size() - 1, (sorted.size() * 95 + 99) / 100 - 1)];
    r.worst = sorted.back();
    size_t over = 0;
    for (float p : sorted) over += p > 1.0f ? 1 : 0;
    r.overFullScale = static_cast<double>(over) / static_cast<double>(sorted.size());
    return r;
}

}  // namespace vz::tools
