#include "content/LoopAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include "content/Fft.h"

namespace vz::tools {

// The floor stands in for the logarithm of zero and meets the curve at 1e-9, which is -180 dB.
float LoopAnalyzer::toDb(float linear) { return linear > 1e-9f ? 20.0f * std::log10(linear) : -180.0f; }

LoopAnalyzer::Stats LoopAnalyzer::analyze(const StereoBuffer& loop, bool spectrum) {
    Stats s;
    const size_t n = loop.frames();
    if (n < 4) return s;
    s.peak = loop.peak();
    s.rms = loop.rms();
    s.gatedRms = loop.gatedRms();

    // The seam, read circularly: frame n-1 is followed by frame 0.
    auto step = [&](size_t i) {  // jump from frame i-1 to frame i (i may wrap)
        const size_t a = (i + n - 1) % n;
        const size_t b = i % n;
        return std::max(std::fabs(loop.left(b) - loop.left(a)), std::fabs(loop.right(b) - loop.right(a)));
    };
    s.seamStep = step(0);
    const size_t around = std::min<size_t>(64, n / 4);
    for (size_t k = 1; k <= around; ++k) {
        s.localStep = std::max(s.localStep, step(k));
        s.localStep = std::max(s.localStep, step(n - k));
    }
    s.click = s.seamStep > 0.01f && s.seamStep > 3.0f * s.localStep;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += 0.5 * (loop.left(i) + loop.right(i));
    s.dc = static_cast<float>(sum / static_cast<double>(n));
    for (size_t i = n - std::min<size_t>(n, StereoBuffer::RATE / 1000); i < n; ++i)
        s.endPeak = std::max({s.endPeak, std::fabs(loop.left(i)), std::fabs(loop.right(i))});

    if (!spectrum) return s;
    // Averaged power spectrum of the mono sum, Hann windows of 4096 frames.
    const size_t size = 4096;
    std::vector<double> power(size / 2, 0.0);
    std::vector<std::complex<double>> buf(size);
    static const std::vector<double> hann = [] {
        std::vector<double> w(size);
        for (size_t i = 0; i < size; ++i)
            w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (size - 1));
        return w;
    }();
    // At most 24 windows, spread evenly over the loop: a long loop's spectrum needs no more.
    const size_t fit = std::max<size_t>(1, n / size);
    const size_t windows = std::min<size_t>(fit, 24);
    for (size_t w = 0; w < windows; ++w) {
        const size_t start = fit > windows ? w * (n - size) / (windows - 1) : w * size;
        for (size_t i = 0; i < size; ++i) {
            const size_t f = (start + i) % n;
            buf[i] = {0.5 * (loop.left(f) + loop.right(f)) * hann[i], 0.0};
        }
        Fft::transform(buf);
        for (size_t k = 0; k < size / 2; ++k) power[k] += std::norm(buf[k]);
    }
    double total = 0, weighted = 0;
    const double binHz = static_cast<double>(StereoBuffer::RATE) / size;
    for (size_t k = 1; k < size / 2; ++k) {
        const double hz = static_cast<double>(k) * binHz;
        const int band = hz < 150 ? 0 : hz < 800 ? 1 : hz < 4000 ? 2 : 3;
        s.bands[band] += static_cast<float>(power[k]);
        total += power[k];
        weighted += power[k] * hz;
    }
    if (total > 0) {
        for (float& b : s.bands) b = static_cast<float>(b / total);
        s.centroidHz = static_cast<float>(weighted / total);
    }
    return s;
}

void LoopAnalyzer::declickSeam(StereoBuffer& loop) {
    const size_t fade = StereoBuffer::RATE / 500;
    loop.fadeIn(fade);
    loop.fadeOut(fade);
}

std::string LoopAnalyzer::describe(const Stats& s) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "peak %6.1f dBFS  rms %6.1f  gated %6.1f  lo %3.0f%% lm %3.0f%% hm %3.0f%% hi %3.0f%%  "
                  "centroid %5.0f Hz  seam %.4f/%.4f  end %6.1f dBFS  dc %.4f%s",
                  toDb(s.peak), toDb(s.rms), toDb(s.gatedRms), s.bands[0] * 100, s.bands[1] * 100,
                  s.bands[2] * 100, s.bands[3] * 100, s.centroidHz, s.seamStep, s.localStep, toDb(s.endPeak),
                  s.dc, s.click ? "  CLICK" : "");
    return line;
}

}  // namespace vz::tools
