#include "content/PackChecker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "content/Biquad.h"
#include "content/ParallelRunner.h"
#include "content/TruePeak.h"

namespace vz::tools {

namespace {

// Loops are compared band by band (below 150 Hz, to 800 Hz, to 4 kHz, above), each band that carries
// sound in either loop counting the same: two house grooves share their kick, and what tells them
// apart is the hats and claps above it, which a plain correlation would drown under the kick.
constexpr int BANDS = 4;
constexpr double EDGES[BANDS + 1] = {0, 150, 800, 4000, 0};
constexpr double MIN_SHARE = 0.05;

struct Bands {
    std::array<std::vector<float>, BANDS> signal;
    std::array<double, BANDS> share{};
};

// Filtered at the full rate, kept at every second frame: enough to compare loops, half the memory.
constexpr size_t STRIDE = 2;

Bands split(const StereoBuffer& b) {
    Bands out;
    const size_t n = b.frames();
    double total = 0;
    std::array<double, BANDS> energy{};
    for (int k = 0; k < BANDS; ++k) {
        std::vector<float>& sig = out.signal[static_cast<size_t>(k)];
        sig.resize((n + STRIDE - 1) / STRIDE);
        Biquad hp1(Biquad::Kind::HighPass, 0.707), hp2(Biquad::Kind::HighPass, 0.707);
        Biquad lp1(Biquad::Kind::LowPass, 0.707), lp2(Biquad::Kind::LowPass, 0.707);
        if (EDGES[k] > 0) {
            hp1.setCutoff(EDGES[k]);
            hp2.setCutoff(EDGES[k]);
        }
        if (EDGES[k + 1] > 0) {
            lp1.setCutoff(EDGES[k + 1]);
            lp2.setCutoff(EDGES[k + 1]);
        }
        // The filters first run over the loop's last 50 ms, so they start settled as in a repeat.
        const size_t warm = std::min<size_t>(n, StereoBuffer::RATE / 20);
        for (size_t j = 0; j < warm + n; ++j) {
            const size_t i = j < warm ? n - warm + j : j - warm;
            float v = b.left(i) + b.right(i);
            float unused = 0;
            if (EDGES[k] > 0) {
                hp1.process(v, unused);
                hp2.process(v, unused);
            }
            if (EDGES[k + 1] > 0) {
                lp1.process(v, unused);
                lp2.process(v, unused);
            }
            if (j >= warm && i % STRIDE == 0) sig[i / STRIDE] = v;
        }
        for (float v : sig) energy[static_cast<size_t>(k)] += static_cast<double>(v) * v;
        total += energy[static_cast<size_t>(k)];
    }
    for (int k = 0; k < BANDS; ++k)
        out.share[static_cast<size_t>(k)] = total > 0 ? energy[static_cast<size_t>(k)] / total : 0;
    return out;
}

double correlate(const std::vector<float>& a, const std::vector<float>& b) {
    const std::vector<float>& longer = a.size() >= b.size() ? a : b;
    const std::vector<float>& shorter = a.size() >= b.size() ? b : a;
    if (shorter.empty()) return 0;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < longer.size(); ++i) {
        const double x = longer[i];
        const double y = shorter[i % shorter.size()];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

double correlate(const Bands& a, const Bands& b) {
    double sum = 0;
    int counted = 0;
    for (size_t k = 0; k < BANDS; ++k) {
        if (std::max(a.share[k], b.share[k]) < MIN_SHARE) continue;
        sum += correlate(a.signal[k], b.signal[k]);
        ++counted;
    }
    return counted > 0 ? sum / counted : 0;
}

std::vector<std::array<size_t, 2>> topTwo(const PackChecker::Groups& groups, bool byPeak) {
    std::vector<std::array<size_t, 2>> picks;
    for (const auto& g : groups) {
        std::vector<size_t> order(g.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::vector<float> key(g.size());
        for (size_t l = 0; l < g.size(); ++l) key[l] = byPeak ? g[l].peak() : g[l].rms();
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return key[x] > key[y]; });
        if (order.empty())
            picks.push_back({0, 0});
        else
            picks.push_back({order[0], order.size() > 1 ? order[1] : order[0]});
    }
    return picks;
}

}  // namespace

double PackChecker::correlation(const StereoBuffer& a, const StereoBuffer& b) {
    return correlate(split(a), split(b));
}

std::vector<PackChecker::NearCopy> PackChecker::nearCopies(const Groups& groups, double limit,
                                                           unsigned threads) {
    std::vector<NearCopy> out;
    for (size_t g = 0; g < groups.size(); ++g) {
        // One group at a time: its band signals are the memory this check needs.
        std::vector<Bands> bands(groups[g].size());
        ParallelRunner::run(bands.size(), threads,
                            [&](size_t l, unsigned) { bands[l] = split(groups[g][l]); });
        std::vector<std::array<size_t, 2>> pairs;
        for (size_t a = 0; a < bands.size(); ++a) {
            for (size_t b = a + 1; b < bands.size(); ++b) pairs.push_back({a, b});
        }
        std::vector<double> r(pairs.size());
        ParallelRunner::run(pairs.size(), threads, [&](size_t i, unsigned) {
            r[i] = correlate(bands[pairs[i][0]], bands[pairs[i][1]]);
        });
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (r[i] >= limit) out.push_back({g, pairs[i][0], pairs[i][1], r[i]});
        }
    }
    return out;
}

StereoBuffer PackChecker::mix(const Groups& groups, const Arrangement& arrangement) {
    size_t longest = 0;
    for (const auto& g : groups) {
        for (const StereoBuffer& l : g) longest = std::max(longest, l.frames());
    }
    StereoBuffer out(longest);
    for (size_t g = 0; g < groups.size() && g < arrangement.loops.size(); ++g) {
        if (groups[g].empty()) continue;
        const auto [a, b] = arrangement.loops[g];
        out.mixTiled(groups[g][a], 1.0f);
        if (b != a) out.mixTiled(groups[g][b], 1.0f);
    }
    return out;
}

PackChecker::Arrangement PackChecker::denseArrangement(const Groups& groups) {
    Arrangement best;
    for (bool byPeak : {true, false}) {
        Arrangement a;
        a.loops = topTwo(groups, byPeak);
        const StereoBuffer m = mix(groups, a);
        a.frames = m.frames();
        a.peak = TruePeak::of(m, true);
        if (best.loops.empty() || a.peak > best.peak) best = std::move(a);
    }
    return best;
}

}  // namespace vz::tools
