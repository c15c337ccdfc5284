#include "content/TransientMeter.h"

#include <algorithm>
#include <cmath>

namespace vz::tools {

namespace {

constexpr size_t MS = StereoBuffer::RATE / 1000;

float peakOf(const StereoBuffer& b, size_t from, size_t to) {
    float p = 0;
    to = std::min(to, b.frames());
    for (size_t i = from; i < to; ++i) p = std::max({p, std::fabs(b.left(i)), std::fabs(b.right(i))});
    return p;
}

float rmsOf(const StereoBuffer& b, size_t from, size_t to) {
    to = std::min(to, b.frames());
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(b.left(i)) * b.left(i) + static_cast<double>(b.right(i)) * b.right(i);
    return static_cast<float>(std::sqrt(sum / (2.0 * static_cast<double>(to - from))));
}

float db(float ratio) { return 20.0f * std::log10(std::max(ratio, 1e-9f)); }

// Punch of the attack at `at`: its first 3 ms over the 15-60 ms after it.
float punch(const StereoBuffer& b, size_t at) {
    const float body = rmsOf(b, at + 15 * MS, at + 60 * MS);
    return body > 0 ? peakOf(b, at, at + 3 * MS) / body : 0;
}

}  // namespace

std::vector<size_t> TransientMeter::attacks(const StereoBuffer& loop) {
    std::vector<size_t> out;
    const size_t n = loop.frames();
    if (n < 100 * MS) return out;
    const float floor = loop.peak() * 0.063f;  // -24 dB
    const size_t windows = n / MS;
    std::vector<float> peaks(windows), levels(windows);
    for (size_t w = 0; w < windows; ++w) {
        peaks[w] = peakOf(loop, w * MS, (w + 1) * MS);
        levels[w] = rmsOf(loop, w * MS, (w + 1) * MS);
    }
    size_t last = 0;
    bool any = false;
    for (size_t w = 20; w + 60 < windows; ++w) {
        if (peaks[w] < floor || (any && w - last < 30)) continue;
        double before = 0;
        for (size_t k = w - 20; k < w; ++k) before += static_cast<double>(levels[k]) * levels[k];
        const float level = static_cast<float>(std::sqrt(before / 20.0));
        if (peaks[w] < 4.0f * std::max(level, 1e-6f)) continue;
        out.push_back(w * MS);
        last = w;
        any = true;
    }
    return out;
}

float TransientMeter::attackLossDb(const StereoBuffer& before, const StereoBuffer& after) {
    float worst = 0;
    for (size_t at : attacks(before)) {
        const float a = punch(before, at), b = punch(after, at);
        if (a > 0 && b > 0) worst = std::max(worst, db(a) - db(b));
    }
    return worst;
}

float TransientMeter::clickProminenceDb(const StereoBuffer& loop) {
    std::vector<float> prominence;
    const size_t n = loop.frames();
    // A click is a 0.5 ms peak 12 dB over the hiss, the highest within 2 ms.
    const size_t half = MS / 2;
    const size_t windows = n / half;
    if (windows < 100) return 0;
    std::vector<float> levels(windows);
    for (size_t w = 0; w < windows; ++w) levels[w] = rmsOf(loop, w * half, (w + 1) * half);
    // The hiss as heard between clicks: the upper quartile of the window levels, above the holes
    // a limiter leaves after clicks and below the clicks themselves (a few windows a second).
    std::vector<float> sorted = levels;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(windows * 3 / 4), sorted.end());
    const float median = sorted[windows * 3 / 4];
    for (size_t w = 4; w + 60 < windows; ++w) {
        const float p = peakOf(loop, w * half, (w + 1) * half);
        if (p < 4.0f * median) continue;
        if (peakOf(loop, (w - 4) * half, w * half) >= p || peakOf(loop, (w + 1) * half, (w + 5) * half) > p)
            continue;
        if (median > 0) prominence.push_back(db(p / median));
    }
    if (prominence.empty()) return 0;
    std::nth_element(prominence.begin(), prominence.begin() + static_cast<long>(prominence.size() / 2),
                     prominence.end());
    return prominence[prominence.size() / 2];
}

}  // namespace vz::tools
