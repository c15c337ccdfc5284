#include "content/TruePeak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace vz::tools {

namespace {

constexpr int TAPS = 12;   // per phase: frames i-5 .. i+6 around the point between i and i+1
constexpr int PHASES = 3;  // at i + 1/4, 1/2, 3/4 (the samples themselves are phase 0)

// Four floats at once (SSE on x86, NEON on ARM): the scan for loud stretches is the hot loop.
typedef float V4 __attribute__((vector_size(16)));
typedef float V8 __attribute__((vector_size(32)));

using Kernel = std::array<std::array<float, TAPS>, PHASES>;

struct Interpolator {
    Kernel k{};
    // The most a point between samples can reach over the loudest of the 12 samples it is made
    // of: the sum of its taps' magnitudes. Blocks whose neighbourhood times this stays under the
    // peak found so far cannot hold the true peak, exactly.
    float reach = 1.0f;
};

const Interpolator& interpolator() {
    static const Interpolator in = [] {
        Interpolator out{};
        for (int p = 0; p < PHASES; ++p) {
            const double frac = (p + 1) / 4.0;
            double sum = 0;
            for (int t = 0; t < TAPS; ++t) {
                const double x = frac - (t - TAPS / 2 + 1);  // distance from tap to the point
                const double sinc =
                    std::fabs(x) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                // Kaiser-like taper over the 12 taps (Blackman: low ripple, enough for peaks).
                const double u = (x + TAPS / 2.0) / TAPS;
                const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * u) +
                                 0.08 * std::cos(4 * std::numbers::pi * u);
                out.k[static_cast<size_t>(p)][static_cast<size_t>(t)] = static_cast<float>(sinc * w);
                sum += sinc * w;
            }
            double magnitude = 0;
            for (float& c : out.k[static_cast<size_t>(p)]) {
                c = static_cast<float>(c / sum);
                magnitude += std::fabs(c);
            }
            // A hair over, for the float rounding of the sums.
            out.reach = std::max(out.reach, static_cast<float>(magnitude * 1.0001));
        }
        return out;
    }();
    return in;
}

constexpr long BLOCK = 8;  // frames; the interpolator's reach (6) stays within the next block

// The largest magnitude of frames [from, to), both channels.
float blockMax(const float* x, size_t from, size_t to) {
    V4 m = {0, 0, 0, 0};
    size_t i = from * 2;
    const size_t end = to * 2;
    for (; i + 4 <= end; i += 4) {
        V4 v;
        std::memcpy(&v, x + i, sizeof v);
        v = v < 0 ? -v : v;
        m = m < v ? v : m;
    }
    float best = std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
    for (; i < end; ++i) best = std::max(best, std::fabs(x[i]));
    return best;
}

}  // namespace

float TruePeak::ofRange(const float* x, size_t frames, size_t from, size_t to, float atLeast) {
    return scan(x, frames, from, to, false, atLeast);
}

float TruePeak::maxOvershoot() { return interpolator().reach; }

float TruePeak::of(const StereoBuffer& audio, bool periodic) {
    return of(audio.data(), audio.frames(), periodic);
}

float TruePeak::of(const float* x, size_t n, bool periodic) { return scan(x, n, 0, n, periodic, 0.0f); }

float TruePeak::scan(const float* x, size_t n, size_t rangeFrom, size_t rangeTo, bool periodic,
                     float atLeast) {
    rangeTo = std::min(rangeTo, n);
    if (rangeFrom >= rangeTo) return atLeast;
    // The samples' peak block by block (vectorised), then the interpolator only where a block and
    // its neighbours are loud enough to beat the peak so far: exact, and for most audio a small
    // part of the frames.
    const Interpolator& in = interpolator();
    const long len = static_cast<long>(n);
    auto at = [&](long f, int ch) -> float {
        if (periodic) {
            f %= len;
            if (f < 0) f += len;
        } else if (f < 0 || f >= len) {
            return 0.0f;
        }
        return x[static_cast<size_t>(f) * 2 + static_cast<size_t>(ch)];
    };
    const long from = static_cast<long>(rangeFrom);
    const long to = static_cast<long>(rangeTo);
    const size_t blocks = static_cast<size_t>((to - from + BLOCK - 1) / BLOCK);
    std::vector<float> loud(blocks + 2);  // with the frames just outside the range either side
    float edge = 0;
    for (long f = from - BLOCK; f < from; ++f)
        edge = std::max({edge, std::fabs(at(f, 0)), std::fabs(at(f, 1))});
    loud[0] = edge;
    edge = 0;
    for (long f = to; f < to + BLOCK; ++f) edge = std::max({edge, std::fabs(at(f, 0)), std::fabs(at(f, 1))});
    loud[blocks + 1] = edge;
    float best = atLeast;
    size_t loudest = 1;
    for (size_t b = 0; b < blocks; ++b) {
        const long a = from + static_cast<long>(b) * BLOCK;
        loud[b + 1] = blockMax(x, static_cast<size_t>(a), static_cast<size_t>(std::min(to, a + BLOCK)));
        if (loud[b + 1] > loud[loudest]) loudest = b + 1;
    }
    best = std::max(best, loud[loudest]);
    // The points between frame i and i + 1, for i in [first, last): four points (both channels)
    // at once where all their taps are inside the buffer, one by one at its edges. Both ways
    // add the same products in the same order, so they agree to the bit.
    float taps[2][TAPS];
    auto one = [&](long i) {
        if (!periodic && (i < 0 || i + 1 >= len)) return;
        const long t0 = i - TAPS / 2 + 1;
        for (int t = 0; t < TAPS; ++t) {
            taps[0][t] = at(t0 + t, 0);
            taps[1][t] = at(t0 + t, 1);
        }
        for (int p = 0; p < PHASES; ++p) {
            const auto& kp = in.k[static_cast<size_t>(p)];
            float vl = 0, vr = 0;
            for (int t = 0; t < TAPS; ++t) {
                vl += taps[0][t] * kp[static_cast<size_t>(t)];
                vr += taps[1][t] * kp[static_cast<size_t>(t)];
            }
            best = std::max(best, std::max(std::fabs(vl), std::fabs(vr)));
        }
    };
    auto interpolate = [&](long first, long last) {
        for (long i0 = first; i0 < last; i0 += 4) {
            const long t0 = i0 - TAPS / 2 + 1;
            if (t0 < 0 || i0 + 3 + TAPS / 2 + 1 > len) {
                for (long i = i0; i < std::min(last, i0 + 4); ++i) one(i);
                continue;
            }
            const float* p0 = x + static_cast<size_t>(t0) * 2;
            const int lanes = static_cast<int>(std::min<long>(4, last - i0)) * 2;
            for (int p = 0; p < PHASES; ++p) {
                const auto& kp = in.k[static_cast<size_t>(p)];
                V8 acc = {0, 0, 0, 0, 0, 0, 0, 0};
                for (int t = 0; t < TAPS; ++t) {
                    V8 v;
                    std::memcpy(&v, p0 + t * 2, sizeof v);
                    acc += v * kp[static_cast<size_t>(t)];
                }
                for (int k = 0; k < lanes; ++k) best = std::max(best, std::fabs(acc[k]));
            }
        }
    };
    // Block b covers the points from its first frame - 1 (the block before it covers that point
    // too, harmlessly) up to its last frame, so the point between the range's last frame and
    // the next one counts, as the one before its first does.
    auto visit = [&](size_t b) {
        const float near = std::max({loud[b], loud[b + 1], loud[b + 2]});
        if (near * in.reach <= best) return;
        const long a = from + static_cast<long>(b) * BLOCK;
        interpolate(a - 1, std::min(to, a + BLOCK));
    };
    // The loudest block first: the peak found there rules out most of the others.
    visit(loudest - 1);
    for (size_t b = 0; b < blocks; ++b) {
        if (b != loudest - 1) visit(b);
    }
    return best;
}

}  // namespace vz::tools
