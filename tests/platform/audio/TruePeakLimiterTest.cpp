// The final mix's limiter on its own: what passes untouched, what comes out at most at the
// ceiling (measured finer than the limiter estimates), and that the result depends on the
// samples only, not on the blocks they came in or on what was heard before a silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/audio/TruePeakLimiter.h"
#include "platform/audio/TruePeakMeter.h"

namespace {

using vz::audiotest::dB;
using vz::audiotest::truePeak;
using vz::platform::TruePeakLimiter;
constexpr int kLate = TruePeakLimiter::kLatencyFrames;
constexpr double kRate = 44100;

// Drums-like: a decaying low thump on every beat, a bright tick between, some noise; one bar of
// four beats, looped.
std::vector<float> beat(double seconds, double bpm, float level, uint32_t seed) {
    const auto frames = static_cast<size_t>(seconds * kRate);
    const auto bar = static_cast<size_t>(4 * 60.0 / bpm * kRate);
    std::vector<float> s(frames * 2);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1, 1);
    const double beatLen = 60.0 / bpm;
    for (size_t i = 0; i < frames; ++i) {
        if (i >= bar) {
            s[2 * i] = s[2 * (i - bar)];
            s[2 * i + 1] = s[2 * (i - bar) + 1];
            continue;
        }
        const double t = static_cast<double>(i) / kRate;
        const double inBeat = std::fmod(t, beatLen), inHalf = std::fmod(t, beatLen / 2);
        const double kick = std::exp(-inBeat * 18) * std::sin(2 * M_PI * 55 * inBeat);
        const double tick = std::exp(-inHalf * 60) * std::sin(2 * M_PI * 9000 * inHalf);
        const double bed = 0.15 * std::sin(2 * M_PI * 220 * t);
        for (int c = 0; c < 2; ++c)
            s[2 * i + static_cast<size_t>(c)] =
                level * static_cast<float>(0.7 * kick + 0.35 * tick + bed + 0.05 * noise(rng));
    }
    return s;
}

std::vector<float> limited(const std::vector<float>& in) {
    std::vector<float> out = in;
    TruePeakLimiter().processAligned(out.data(), static_cast<int64_t>(out.size() / 2));
    return out;
}

TEST(TruePeakLimiterTest, BelowTheCeilingASignalPassesBitForBitOnlyLate) {
    const auto in = beat(3, 125, 0.7f, 1);
    ASSERT_LT(truePeak(in), TruePeakLimiter::kCeiling * 0.97);
    TruePeakLimiter lim;
    std::vector<float> out(in.size());
    lim.process(in.data(), out.data(), static_cast<int>(in.size() / 2));
    for (int c = 0; c < 2 * kLate; ++c) EXPECT_EQ(out[static_cast<size_t>(c)], 0.0f);
    for (size_t i = 2 * kLate; i < in.size(); ++i) ASSERT_EQ(out[i], in[i - 2 * kLate]) << i;
    EXPECT_EQ(lim.lowestGain(), 1.0f);
    EXPECT_EQ(limited(in), in);
}

TEST(TruePeakLimiterTest, LoudSignalsComeOutAtMostAtTheCeiling) {
    struct Case {
        const char* what;
        std::vector<float> in;
    };
    std::vector<Case> cases;
    cases.push_back({"a beat 6 dB over full scale", beat(4, 125, 2.0f, 2)});
    cases.push_back({"a slow beat just over the ceiling", beat(4, 60, 1.05f, 3)});
    cases.push_back({"a fast beat 12 dB over", beat(4, 160, 4.0f, 4)});
    // Inter-sample peaks: a quarter of the rate, phase-shifted so every frame misses the crest.
    std::vector<float> quarter(44100 * 2 * 2);
    for (size_t i = 0; i < quarter.size() / 2; ++i)
        quarter[2 * i] = quarter[2 * i + 1] =
            0.95f *
            static_cast<float>(std::sin(2 * M_PI * 11025 * static_cast<double>(i) / kRate + M_PI / 4));
    cases.push_back({"a tone at a quarter of the rate", quarter});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GT(truePeak(c.in), TruePeakLimiter::kCeiling);
        const auto out = limited(c.in);
        EXPECT_LE(dB(truePeak(out)), -1.0) << "peak " << dB(truePeak(out)) << " dBTP";
    }
}

TEST(TruePeakLimiterTest, ASteadyLoopGetsOneGainThatDoesNotPumpWithTheBeat) {
    for (double bpm : {60.0, 100.0, 160.0}) {
        SCOPED_TRACE(bpm);
        const auto in = beat(20, bpm, 1.6f, 6);
        TruePeakLimiter lim;
        std::vector<float> out(2);
        float low = 1, high = 0;
        for (size_t i = 0; i < in.size() / 2; ++i) {
            lim.process(&in[2 * i], out.data(), 1);
            if (i > static_cast<size_t>(8 * kRate)) {  // once settled: two bars at 60 BPM
                low = std::min(low, lim.gain());
                high = std::max(high, lim.gain());
            }
        }
        EXPECT_LT(low, 0.8f);                       // it does limit
        EXPECT_LT(dB(high) - dB(low), 0.1) << low;  // and holds one gain
    }
}

TEST(TruePeakLimiterTest, TheSamplesDependOnTheInputOnlyNotOnBlocksOrOnWhatCameBeforeASilence) {
    const auto song = beat(3, 125, 1.8f, 7);
    // One pass in one block, and blocks of every odd size.
    TruePeakLimiter whole, pieces;
    std::vector<float> a(song.size()), b(song.size());
    whole.process(song.data(), a.data(), static_cast<int>(song.size() / 2));
    std::mt19937 rng(8);
    for (size_t at = 0; at < song.size() / 2;) {
        const size_t n = std::min<size_t>(1 + rng() % 1500, song.size() / 2 - at);
        pieces.process(&song[2 * at], &b[2 * at], static_cast<int>(n));
        at += n;
    }
    EXPECT_EQ(a, b);
    // A loud passage, a quarter second of silence, then the song: as from a fresh limiter.
    auto loud = beat(2, 90, 3.0f, 9);
    loud.resize(loud.size() + 11025 * 2, 0.0f);
    TruePeakLimiter used;
    std::vector<float> scratch(loud.size());
    used.process(loud.data(), scratch.data(), static_cast<int>(loud.size() / 2));
    EXPECT_LT(used.lowestGain(), 0.5f);
    std::vector<float> c(song.size());
    used.process(song.data(), c.data(), static_cast<int>(song.size() / 2));
    EXPECT_EQ(a, c);
}

TEST(TruePeakLimiterTest, TheAlignedPassIsTheStreamWithoutItsDelay) {
    const auto song = beat(1.5, 150, 2.5f, 10);
    const int64_t frames = static_cast<int64_t>(song.size() / 2);
    std::vector<float> padded = song;
    padded.resize(song.size() + 2 * kLate, 0.0f);
    std::vector<float> stream(padded.size());
    TruePeakLimiter().process(padded.data(), stream.data(), static_cast<int>(frames + kLate));
    const auto aligned = limited(song);
    ASSERT_EQ(aligned.size(), song.size());
    for (size_t i = 0; i < aligned.size(); ++i) ASSERT_EQ(aligned[i], stream[i + 2 * kLate]) << i;
    // Shorter than the delay: still every frame, none lost.
    std::vector<float> tiny = {1.5f, -1.5f, 0.2f, 0.1f};
    const auto t = limited(tiny);
    EXPECT_LE(std::fabs(t[0]), TruePeakLimiter::kCeiling);
    EXPECT_NE(t[2], 0.0f);
}

}  // namespace
