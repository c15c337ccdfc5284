#pragma once
// An independent measure of a stereo signal's true peak for the limiter's tests: 8x
// oversampling with a long Blackman-windowed sinc (32 frames each side), finer than the
// limiter's own estimate.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vz::audiotest {

inline double truePeak(const std::vector<float>& stereo) {
    constexpr int kOver = 8, kHalf = 32;
    static const std::vector<double> taps = [] {
        std::vector<double> t(static_cast<size_t>(kOver * 2 * kHalf + 1));
        for (size_t i = 0; i < t.size(); ++i) {
            const double x = (static_cast<double>(i) - kOver * kHalf) / kOver;  // in frames
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(t.size());
            const double blackman = 0.42 - 0.5 * std::cos(2 * M_PI * w) + 0.08 * std::cos(4 * M_PI * w);
            t[i] = sinc * blackman;
        }
        return t;
    }();
    const int64_t frames = static_cast<int64_t>(stereo.size() / 2);
    double peak = 0;
    for (int c = 0; c < 2; ++c)
        for (int64_t k = 0; k < frames; ++k) {
            const double here = std::fabs(stereo[static_cast<size_t>(2 * k + c)]);
            peak = std::max(peak, here);
            // Between frames k and k+1; quiet stretches cannot hide a peak near full scale.
            double near = 0;
            for (int64_t j = std::max<int64_t>(0, k - 2); j <= std::min(frames - 1, k + 3); ++j)
                near = std::max(near, static_cast<double>(std::fabs(stereo[static_cast<size_t>(2 * j + c)])));
            if (near < 0.3) continue;
            for (int p = 1; p < kOver; ++p) {
                double v = 0;
                for (int64_t j = k - kHalf + 1; j <= k + kHalf; ++j) {
                    if (j < 0 || j >= frames) continue;
                    v += stereo[static_cast<size_t>(2 * j + c)] *
                         taps[static_cast<size_t>((k - j) * kOver + p + kOver * kHalf)];
                }
                peak = std::max(peak, std::fabs(v));
            }
        }
    return peak;
}

inline double dB(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

}  // namespace vz::audiotest
