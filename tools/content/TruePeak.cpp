#include "content/TruePeak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vz::tools {

namespace {

constexpr int TAPS = 12;   // per phase: frames i-5 .. i+6 around the point between i and i+1
constexpr int PHASES = 3;  // at i + 1/4, 1/2, 3/4 (the samples themselves are phase 0)

// Four floats at once (SSE on x86, NEON on ARM): the scan for loud stretches is the hot loop.
typedef float V4 __attribute__((vector_size(16)));

using Kernel = std::array<std::array<float, TAPS>, PHASES>;

const Kernel& kernel() {
    static const Kernel k = [] {
        Kernel out{};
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
                out[static_cast<size_t>(p)][static_cast<size_t>(t)] = static_cast<float>(sinc * w);
                sum += sinc * w;
            }
            for (float& c : out[static_cast<size_t>(p)]) c = static_cast<float>(c / sum);
        }
        return out;
    }();
    return k;
}

}  // namespace

float TruePeak::ofRange(const float* x, size_t frames, size_t from, size_t to) {
    return scan(x, frames, from, to, false);
}

float TruePeak::of(const StereoBuffer& audio, bool periodic) {
    return of(audio.data(), audio.frames(), periodic);
}

float TruePeak::of(const float* x, size_t n, bool periodic) { return scan(x, n, 0, n, periodic); }

float TruePeak::scan(const float* x, size_t n, size_t rangeFrom, size_t rangeTo, bool periodic) {
    rangeTo = std::min(rangeTo, n);
    if (rangeFrom >= rangeTo) return 0;
    // Between two samples the wave rises at most a few dB above its neighbours, so only the
    // stretches within 6 dB of the sample peak can hold the true peak: the interpolator runs
    // there, against the peak so far (a superset of the frames near the final one). Blocks of
    // eight frames quieter than that are passed over at once.
    const Kernel& k = kernel();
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
    float peak = 0;
    float best = 0;
    long done = -1;  // last point pair evaluated, so neighbours of two loud frames count once
    float taps[2][TAPS];
    constexpr long BLOCK = 8;
    const long end = static_cast<long>(rangeTo);
    for (long i = static_cast<long>(rangeFrom); i < end; ++i) {
        const size_t fi = static_cast<size_t>(i) * 2;
        if ((i - static_cast<long>(rangeFrom)) % BLOCK == 0 && i + BLOCK <= end) {
            V4 m = {0, 0, 0, 0};
            for (size_t j = 0; j < 2 * BLOCK; j += 4) {
                V4 v;
                std::memcpy(&v, x + fi + j, sizeof v);
                v = v < 0 ? -v : v;
                m = m < v ? v : m;
            }
            const float bm = std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
            if (bm < peak * 0.5f) {
                i += BLOCK - 1;
                continue;
            }
        }
        const float a = std::max(std::fabs(x[fi]), std::fabs(x[fi + 1]));
        peak = std::max(peak, a);
        best = std::max(best, a);
        if (a < peak * 0.5f || a <= 0) continue;
        // The points either side of frame i: between i-1 and i, and between i and i+1.
        for (long from = std::max(i - 1, done + 1); from <= i; ++from) {
            if (!periodic && (from < 0 || from + 1 >= len)) continue;
            const long first = from - TAPS / 2 + 1;
            if (first >= 0 && first + TAPS <= len) {
                const float* p = x + static_cast<size_t>(first) * 2;
                for (int t = 0; t < TAPS; ++t) {
                    taps[0][t] = p[t * 2];
                    taps[1][t] = p[t * 2 + 1];
                }
            } else {
                for (int t = 0; t < TAPS; ++t) {
                    taps[0][t] = at(first + t, 0);
                    taps[1][t] = at(first + t, 1);
                }
            }
            for (int p = 0; p < PHASES; ++p) {
                const auto& kp = k[static_cast<size_t>(p)];
                float vl = 0, vr = 0;
                for (int t = 0; t < TAPS; ++t) {
                    vl += taps[0][t] * kp[static_cast<size_t>(t)];
                    vr += taps[1][t] * kp[static_cast<size_t>(t)];
                }
                best = std::max(best, std::max(std::fabs(vl), std::fabs(vr)));
            }
            done = from;
        }
    }
    return best;
}

}  // namespace vz::tools
