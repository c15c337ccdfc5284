// The final mix's true-peak limiter on the audio thread's budget.
//   bench limiter-cost: T %     share of one core it takes at 44.1 kHz stereo (target 1 %), on a
//                               dense mix that it limits all the time (its dearest case) and on
//                               one below the ceiling (shown apart)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/audio/TruePeakLimiter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100, kBlock = 735, kSeconds = 60;

std::vector<float> signal(float level) {
    std::vector<float> s(static_cast<size_t>(kRate) * kSeconds * 2);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> noise(-1, 1);
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double beat = std::fmod(t, 0.48);
        const float v = static_cast<float>(std::exp(-beat * 12) * std::sin(2 * M_PI * 55 * beat) +
                                           0.3 * std::sin(2 * M_PI * 440 * t)) +
                        0.2f * noise(rng);
        s[2 * i] = s[2 * i + 1] = level * v;
    }
    return s;
}

// Percent of one core to limit the signal in blocks of one frame's audio (best of 3 runs).
double percentOfCore(const std::vector<float>& in, float& lowest) {
    std::vector<float> out(static_cast<size_t>(kBlock) * 2);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        vz::platform::TruePeakLimiter lim;
        const auto t0 = Clock::now();
        for (size_t at = 0; at + kBlock * 2 <= in.size(); at += kBlock * 2)
            lim.process(&in[at], out.data(), kBlock);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
        lowest = lim.lowestGain();
    }
    return best / kSeconds * 100.0;
}

}  // namespace

int main() {
    float lowLoud = 1, lowQuiet = 1;
    const double loud = percentOfCore(signal(2.0f), lowLoud);
    const double quiet = percentOfCore(signal(0.4f), lowQuiet);
    std::printf("limiter: %d s of stereo at %d Hz in blocks of %d; lowest gain %.3f (dense), %.3f (quiet)\n",
                kSeconds, kRate, kBlock, lowLoud, lowQuiet);
    std::printf("limiter-cost below the ceiling: %.3f %%\n", quiet);
    std::printf("bench limiter-cost: %.3f %%\n", loud);
    return 0;
}
