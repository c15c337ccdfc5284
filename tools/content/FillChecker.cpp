#include "content/FillChecker.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "content/ParallelRunner.h"
#include "content/Random.h"
#include "content/TruePeak.h"

namespace vz::tools {

FillChecker::Result FillChecker::run(const Groups& groups, size_t barFrames, uint64_t seed, unsigned threads,
                                     int fills) {
    Result r;
    if (fills <= 0 || barFrames == 0) return r;
    r.peaks.assign(static_cast<size_t>(fills), 0.0f);
    // Every loop's sample peak bar by bar (with the interpolator's reach into the next bar): a
    // bar of a fill whose loops' peaks, summed and times what the interpolator can add, stay
    // under the peak found so far cannot raise it, and is not mixed at all.
    std::map<const StereoBuffer*, std::vector<float>> barPeaks;
    for (const auto& g : groups) {
        for (const StereoBuffer& loop : g) {
            std::vector<float>& peaks = barPeaks[&loop];
            for (size_t at = 0; at < loop.frames(); at += barFrames) {
                const size_t from = at >= TruePeak::REACH + 1 ? at - TruePeak::REACH - 1 : 0;
                const size_t to = std::min(loop.frames(), at + barFrames + TruePeak::REACH + 1);
                float m = 0;
                for (size_t i = from * 2; i < to * 2; ++i) m = std::max(m, std::fabs(loop.data()[i]));
                peaks.push_back(m);
            }
        }
    }
    const float overshoot = TruePeak::maxOvershoot();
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
        // The bars with the most sound first: the peak found there spares the others.
        std::vector<std::pair<float, size_t>> bars;
        for (size_t bar = 0; bar * barFrames < end; ++bar) {
            float bound = 0;
            for (const Pick& p : picks) {
                if (bar * barFrames + barFrames + TruePeak::REACH < p.start ||
                    bar * barFrames >= p.start + p.loop->frames() + TruePeak::REACH)
                    continue;
                const std::vector<float>& peaks = barPeaks.at(p.loop);
                // The pick's bars this bar and its reach touch.
                const long own = static_cast<long>(bar) - static_cast<long>(p.start / barFrames);
                float m = 0;
                for (long b = own - 1; b <= own + 1; ++b) {
                    if (b >= 0 && b < static_cast<long>(peaks.size()))
                        m = std::max(m, peaks[static_cast<size_t>(b)]);
                }
                bound += m;
            }
            bars.emplace_back(bound, bar);
        }
        std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        float best = 0;
        for (const auto& [bound, bar] : bars) {
            if (bound * overshoot <= best) break;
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
