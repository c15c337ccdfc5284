/*
 * Fills a buffer from a generator seeded by the caller, so equal arguments give equal samples. Any
 * kind other than "noise" takes the crackle path.
 */
#include "content/NoiseSource.h"

#include <cmath>

#include "content/Random.h"

namespace vz::tools {

StereoBuffer NoiseSource::render(const std::string& kind, size_t frames, float amount, uint64_t seed) {
    Random rng(seed);
    if (kind == "noise") {
        StereoBuffer out(frames);
        for (size_t i = 0; i < frames; ++i) {
            out.left(i) = static_cast<float>(rng.bipolar()) * 0.5f * amount;
            out.right(i) = static_cast<float>(rng.bipolar()) * 0.5f * amount;
        }
        return out;
    }
    // Crackle: a hiss one pole below 3 kHz, and clicks that ring for a millisecond or two. Clicks
    // near the end ring past it and are folded onto the start.
    const size_t tail = StereoBuffer::RATE / 100;
    StereoBuffer out(frames + tail);
    float hl = 0, hr = 0;
    for (size_t i = 0; i < frames; ++i) {
        hl += 0.35f * (static_cast<float>(rng.bipolar()) - hl);
        hr += 0.35f * (static_cast<float>(rng.bipolar()) - hr);
        out.left(i) += hl * 0.012f;
        out.right(i) += hr * 0.012f;
    }
    const double perSecond = 14.0 * amount;
    // Rounded down: amount 1 over two seconds gives 28 clicks, while a very short or sparse loop
    // may get none.
    const size_t clicks = static_cast<size_t>(perSecond * static_cast<double>(frames) / StereoBuffer::RATE);
    for (size_t c = 0; c < clicks; ++c) {
        const size_t at = static_cast<size_t>(rng.uniform() * static_cast<double>(frames));
        // The cube keeps most clicks faint: a draw of 0.5 gives 0.14, near the floor of 0.08.
        const float amp = static_cast<float>(0.08 + 0.5 * std::pow(rng.uniform(), 3.0));
        const float pan = static_cast<float>(rng.bipolar() * 0.6);
        // Up to about 80 frames; the tail allocated above must stay at least this long, as a click
        // may start on the last frame.
        const size_t len = 20 + static_cast<size_t>(rng.uniform() * 60);
        float v = amp * (rng.uniform() < 0.5 ? -1.0f : 1.0f);
        for (size_t k = 0; k < len; ++k) {
            const float s = v * (1.0f - static_cast<float>(k) / static_cast<float>(len));
            out.left(at + k) += s * (1.0f - pan);
            out.right(at + k) += s * (1.0f + pan);
            // Flips the sign and shrinks at each frame: 1, -0.7, 0.49.
            v = -v * 0.7f;
        }
    }
    out.foldTail(frames);
    return out;
}

}  // namespace vz::tools
