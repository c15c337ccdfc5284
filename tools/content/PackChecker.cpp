#include "content/PackChecker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>

#include "content/Biquad.h"
#include "content/ParallelRunner.h"
#include "content/TruePeak.h"

namespace vz::tools {

namespace {

// Loops are compared band by band (below 150 Hz, to 800 Hz, to 4 kHz, above), each band that carries
// sound in either loop counting the same: two house grooves share their kick, and what tells them
// apart is the hats and claps above it, which a plain correlation would drown under the kick.
constexpr int BANDS = 4;
// A 0 at either end means no filter on that side: the lowest band has only a low-pass at 150 Hz,
// the highest only a high-pass at 4 kHz.
constexpr double EDGES[BANDS + 1] = {0, 150, 800, 4000, 0};
constexpr double MIN_SHARE = 0.05;

struct Bands {
    std::array<std::vector<float>, BANDS> signal;
    std::array<std::vector<float>, BANDS> envelope;  // RMS over 10 ms windows
    std::array<double, BANDS> share{};
};

// 10 ms at the kept rate.
constexpr size_t ENVELOPE_WINDOW = StereoBuffer::RATE / 100 / 2;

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
            if (EDGES[k] > 0) v = hp2.processMono(hp1.processMono(v));
            if (EDGES[k + 1] > 0) v = lp2.processMono(lp1.processMono(v));
            if (j >= warm && i % STRIDE == 0) sig[i / STRIDE] = v;
        }
        for (float v : sig) energy[static_cast<size_t>(k)] += static_cast<double>(v) * v;
        total += energy[static_cast<size_t>(k)];
    }
    for (int k = 0; k < BANDS; ++k)
        out.share[static_cast<size_t>(k)] = total > 0 ? energy[static_cast<size_t>(k)] / total : 0;
    for (size_t k = 0; k < BANDS; ++k) {
        const std::vector<float>& sig = out.signal[k];
        std::vector<float>& env = out.envelope[k];
        for (size_t w = 0; w * ENVELOPE_WINDOW < sig.size(); ++w) {
            double sum = 0;
            const size_t end = std::min(sig.size(), (w + 1) * ENVELOPE_WINDOW);
            for (size_t i = w * ENVELOPE_WINDOW; i < end; ++i) sum += static_cast<double>(sig[i]) * sig[i];
            env.push_back(
                static_cast<float>(std::sqrt(sum / static_cast<double>(end - w * ENVELOPE_WINDOW))));
        }
    }
    return out;
}

typedef float V8 __attribute__((vector_size(32)));

// Sums of x*y, x*x and y*y over n samples: eight lanes of floats at once, taken into doubles
// every 1024 samples so long loops keep their precision.
void products(const float* x, const float* y, size_t n, double& ab, double& aa, double& bb) {
    size_t i = 0;
    while (i + 8 <= n) {
        V8 sab = {}, saa = {}, sbb = {};
        const size_t stop = std::min(n - n % 8, i + 1024);
        for (; i < stop; i += 8) {
            V8 vx, vy;
            std::memcpy(&vx, x + i, sizeof vx);
            std::memcpy(&vy, y + i, sizeof vy);
            sab += vx * vy;
            saa += vx * vx;
            sbb += vy * vy;
        }
        for (int k = 0; k < 8; ++k) {
            ab += sab[k];
            aa += saa[k];
            bb += sbb[k];
        }
    }
    for (; i < n; ++i) {
        ab += static_cast<double>(x[i]) * y[i];
        aa += static_cast<double>(x[i]) * x[i];
        bb += static_cast<double>(y[i]) * y[i];
    }
}

double correlate(const std::vector<float>& a, const std::vector<float>& b) {
    const std::vector<float>& longer = a.size() >= b.size() ? a : b;
    const std::vector<float>& shorter = a.size() >= b.size() ? b : a;
    if (shorter.empty()) return 0;
    double ab = 0, aa = 0, bb = 0;
    // The shorter repeated under the longer.
    for (size_t at = 0; at < longer.size(); at += shorter.size())
        products(longer.data() + at, shorter.data(), std::min(shorter.size(), longer.size() - at), ab, aa,
                 bb);
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

double correlate(const Bands& a, const Bands& b) {
    double sum = 0;
    int counted = 0;
    for (size_t k = 0; k < BANDS; ++k) {
        // A band is left out only when it is weak in both loops: shares of 0.03 and 0.10 count,
        // 0.03 and 0.04 do not. If no band is left, the result is 0.
        if (std::max(a.share[k], b.share[k]) < MIN_SHARE) continue;
        sum += correlate(a.signal[k], b.signal[k]);
        ++counted;
    }
    return counted > 0 ? sum / counted : 0;
}

// Pearson correlation of two envelopes (the shorter repeated under the longer): how alike two
// loops move, whatever their waveforms (two noise swells of different seeds move the same).
double pearson(const std::vector<float>& a, const std::vector<float>& b) {
    const std::vector<float>& longer = a.size() >= b.size() ? a : b;
    const std::vector<float>& shorter = a.size() >= b.size() ? b : a;
    if (shorter.empty()) return 0;
    const size_t n = longer.size();
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += longer[i];
        mb += shorter[i % shorter.size()];
    }
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = longer[i] - ma, y = shorter[i % shorter.size()] - mb;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

double bandEnvelopes(const Bands& a, const Bands& b) {
    double sum = 0;
    int counted = 0;
    for (size_t k = 0; k < BANDS; ++k) {
        if (std::max(a.share[k], b.share[k]) < MIN_SHARE) continue;
        sum += pearson(a.envelope[k], b.envelope[k]);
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
        // The stable sort leaves loops with equal keys in their given order, so the pick is
        // repeatable.
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return key[x] > key[y]; });
        // An empty group still gets an entry, keeping picks and groups on the same index. A single
        // loop is named twice, which mix plays once.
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

double PackChecker::envelopeSimilarity(const StereoBuffer& a, const StereoBuffer& b) {
    return bandEnvelopes(split(a), split(b));
}

std::vector<std::array<size_t, 3>> PackChecker::identicalRecipes(const PackRecipe& pack) {
    std::vector<std::array<size_t, 3>> out;
    for (size_t g = 0; g < pack.groups.size(); ++g) {
        const auto& loops = pack.groups[g].loops;
        std::vector<std::string> text;
        for (const LoopRecipe& l : loops) text.push_back(fingerprint(l));
        for (size_t a = 0; a < loops.size(); ++a) {
            for (size_t b = a + 1; b < loops.size(); ++b) {
                if (text[a] == text[b]) out.push_back({g, a, b});
            }
        }
    }
    return out;
}

std::string PackChecker::fingerprint(const LoopRecipe& l) {
    // Everything that makes the sound; the name and the line it stands on do not.
    std::string s = "bars " + std::to_string(l.bars) + "\n";
    auto num = [&](double v) { s += std::to_string(v) + " "; };
    for (const DrumLine& d : l.drums) {
        s += "drum " + d.kit + ":" + d.voice + " ";
        num(d.stepsPerBar);
        for (const DrumHit& h : d.hits) {
            num(h.step);
            num(h.velocity);
            num(h.repeats);
        }
        num(d.gainDb);
        num(d.pan);
        num(d.nudgeMs);
        num(d.tune);
        s += "\n";
    }
    for (const NoteLine& n : l.notes) {
        s += "notes ";
        num(n.stepsPerBar);
        for (const NoteEvent& e : n.notes) {
            num(e.start);
            num(e.length);
            num(e.key);
            num(e.velocity);
        }
        num(n.gate);
        num(n.nudgeMs);
        s += "\n";
    }
    for (const InstrumentLayer& i : l.instruments) {
        s += "instrument ";
        num(i.bank);
        num(i.program);
        num(i.gainDb);
        num(i.transpose);
        s += "\n";
    }
    for (const EffectSpec& e : l.effects) {
        s += "fx " + e.name;
        for (const std::string& a : e.args) s += " " + a;
        s += "\n";
    }
    for (const SourceSpec& src : l.sources) {
        s += "source " + src.kind + " ";
        num(src.amount);
        num(src.gainDb);
        s += "\n";
    }
    for (const std::string& w : l.words) s += "word " + w + "\n";
    num(l.gainDb);
    num(l.reverb);
    num(l.chorus);
    return s;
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
        std::vector<double> r(pairs.size()), e(pairs.size());
        ParallelRunner::run(pairs.size(), threads, [&](size_t i, unsigned) {
            r[i] = correlate(bands[pairs[i][0]], bands[pairs[i][1]]);
            e[i] = bandEnvelopes(bands[pairs[i][0]], bands[pairs[i][1]]);
        });
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (r[i] >= limit || e[i] >= limit) out.push_back({g, pairs[i][0], pairs[i][1], r[i], e[i]});
        }
    }
    return out;
}

// The length is that of the longest loop in any group, picked or not, and shorter loops are tiled
// to fill it.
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
