// The measurements the builder's rules rest on, against known signals: true peak against
// libebur128's own meter, the random fills' bounds, the stereo image and its repair, the punch of
// attacks and vinyl clicks, and the soundfont presets coming out of the synth mono-safe.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "content/EffectChain.h"
#include "content/FillChecker.h"
#include "content/LoopAnalyzer.h"
#include "content/LoopFinisher.h"
#include "content/NoiseSource.h"
#include "content/Random.h"
#include "content/RecipeParser.h"
#include "content/SoundFontSynth.h"
#include "content/StereoImage.h"
#include "content/TransientMeter.h"
#include "content/TruePeak.h"
#include "content/VoiceChecker.h"

namespace vz::tools {
namespace {

constexpr double PI = std::numbers::pi;

float ebur128TruePeak(const StereoBuffer& b) {
    ebur128_state* st = ebur128_init(2, StereoBuffer::RATE, EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(st, b.data(), b.frames());
    double l = 0, r = 0;
    ebur128_true_peak(st, 0, &l);
    ebur128_true_peak(st, 1, &r);
    ebur128_destroy(&st);
    return static_cast<float>(std::max(l, r));
}

StereoBuffer tone(double hz, double phase, float amp, size_t frames) {
    StereoBuffer b(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float v =
            amp * static_cast<float>(std::sin(2 * PI * hz * static_cast<double>(i) / 44100.0 + phase));
        b.left(i) = v;
        b.right(i) = 0.5f * v;
    }
    return b;
}

TEST(TruePeak, FindsThePeaksBetweenSamplesAsLibebur128Does) {
    // A quarter of the rate sampled 45 degrees off its crests: every sample is 3 dB under the wave.
    const StereoBuffer quarter = tone(11025.0, PI / 4, 0.5f, 44100);
    EXPECT_NEAR(LoopAnalyzer::toDb(quarter.peak()), LoopAnalyzer::toDb(0.5f) - 3.01f, 0.05f);
    EXPECT_NEAR(LoopAnalyzer::toDb(TruePeak::of(quarter, false)), LoopAnalyzer::toDb(0.5f), 0.3f);
    // Bursts of high-passed noise (what the codec raised most) and a low tone with a spike.
    StereoBuffer noise(44100);
    Random rng(7);
    float prev = 0;
    for (size_t i = 0; i < noise.frames(); ++i) {
        const float w = static_cast<float>(rng.bipolar()) * (i % 11025 < 3000 ? 0.4f : 0.02f);
        noise.left(i) = w - prev;
        noise.right(i) = 0.7f * (w - prev);
        prev = w;
    }
    StereoBuffer spike = tone(80.0, 0.0, 0.2f, 44100);
    spike.left(20000) = 0.9f;
    for (const StereoBuffer* b :
         {&quarter, static_cast<const StereoBuffer*>(&noise), static_cast<const StereoBuffer*>(&spike)}) {
        const float ours = LoopAnalyzer::toDb(TruePeak::of(*b, false));
        const float theirs = LoopAnalyzer::toDb(ebur128TruePeak(*b));
        EXPECT_NEAR(ours, theirs, 0.3f);
        EXPECT_GE(ours, LoopAnalyzer::toDb(b->peak()) - 1e-4f);
    }
}

TEST(TruePeak, PassingOverQuietBlocksLosesNoPeak) {
    // A one-frame range is always interpolated in full: its maximum over every frame is the peak
    // with nothing passed over, which the whole scan must match exactly, loops read round as well.
    Random rng(11);
    StereoBuffer bursts(3000);
    for (size_t i = 0; i < bursts.frames(); ++i) {
        const float env = (i / 250) % 3 == 0 ? 0.8f : 0.05f;
        bursts.left(i) = static_cast<float>(rng.bipolar()) * env;
        bursts.right(i) = static_cast<float>(rng.bipolar()) * env * 0.5f;
    }
    // A tone whose crests fall between samples, and the edges loud (the seam and the first block).
    StereoBuffer crests = tone(11025.0, PI / 4, 0.5f, 2000);
    for (size_t i = 0; i < 5; ++i)
        crests.left(i) = crests.right(crests.frames() - 1 - i) = 0.9f * (i % 2 ? -1 : 1);
    for (const StereoBuffer* b : {&bursts, &crests}) {
        // Read round: the loop's points through a copy three times over, taken from the middle one.
        StereoBuffer round(b->frames() * 3);
        round.mixTiled(*b, 1.0f);
        for (const bool periodic : {false, true}) {
            float brute = 0;
            for (size_t i = 0; i < b->frames(); ++i) {
                brute = std::max(brute, periodic ? TruePeak::ofRange(round.data(), round.frames(),
                                                                     b->frames() + i, b->frames() + i + 1)
                                                 : TruePeak::ofRange(b->data(), b->frames(), i, i + 1));
            }
            EXPECT_EQ(TruePeak::of(*b, periodic), brute) << (periodic ? "periodic" : "one-off");
        }
        // A known peak spares nothing it should not: asked for at least a quieter one, the same.
        const float full = TruePeak::of(*b, false);
        EXPECT_EQ(TruePeak::ofRange(b->data(), b->frames(), 0, b->frames(), full * 0.5f), full);
        EXPECT_EQ(TruePeak::ofRange(b->data(), b->frames(), 0, b->frames(), full * 2.0f), full * 2.0f);
    }
}

TEST(VoiceChecker, MeasuresPitchMovementConsonantsTopEndAndOwnRhythms) {
    // A note of 220 Hz held flat, and one with a 35-cent vibrato (a deviation of about 25 cents).
    const double rate = 44100.0;
    auto sung = [&](double depth) {
        StereoBuffer b(22050);
        double phase = 0;
        for (size_t i = 0; i < b.frames(); ++i) {
            const double t = static_cast<double>(i) / rate;
            phase += 2 * PI * 220.0 * std::pow(2.0, depth * std::sin(2 * PI * 5.5 * t) / 1200.0) / rate;
            b.left(i) = b.right(i) = static_cast<float>(0.3 * std::sin(phase) + 0.1 * std::sin(2 * phase));
        }
        return b;
    };
    const std::vector<VoiceChecker::Note> note{{0, 22050, 57, true}};
    EXPECT_LT(VoiceChecker::pitchMovementCents(sung(0.0), note), 3.0);
    EXPECT_NEAR(VoiceChecker::pitchMovementCents(sung(35.0), note), 35.0 / std::sqrt(2.0), 5.0);
    // Hiss bursts after silence; the same with a wash laid before every burst.
    StereoBuffer dry(44100), wet(44100);
    Random rng(5);
    std::vector<VoiceChecker::Note> notes;
    for (size_t at = 4410; at < 44100; at += 11025) {
        notes.push_back({at, 4410, 60, true});
        for (size_t i = 0; i < 2205; ++i) {
            const float v = 0.3f * static_cast<float>(rng.bipolar());
            dry.left(at + i) = dry.right(at + i) = v;
            wet.left(at + i) = wet.right(at + i) = v;
        }
        for (size_t i = at - 3000; i < at; ++i)
            wet.left(i) = wet.right(i) = 0.25f * static_cast<float>(rng.bipolar());
    }
    EXPECT_EQ(VoiceChecker::consonantLossDb(dry, dry, notes, 15.0), 0.0);
    EXPECT_GT(VoiceChecker::consonantLossDb(wet, dry, notes, 15.0), 10.0);
    // Words that open on a vowel are not listened to for a consonant.
    for (auto& n : notes) n.consonant = false;
    EXPECT_EQ(VoiceChecker::consonantLossDb(wet, dry, notes, 15.0), 0.0);
    EXPECT_TRUE(VoiceChecker::startsWithConsonant("hey"));
    EXPECT_FALSE(VoiceChecker::startsWithConsonant("oh"));
    EXPECT_FALSE(VoiceChecker::startsWithConsonant("yeah"));
    // White hiss reaches the top; the tone stops at its second partial.
    EXPECT_GE(VoiceChecker::topEndHz(dry), 12000.0);
    EXPECT_LT(VoiceChecker::topEndHz(sung(0.0)), 1000.0);
    // Rhythms: a loop the other pack sings too is not the pack's own, whatever its pitches.
    auto pack = [](const std::string& name, const std::string& loops) {
        std::string text = "pack " + name + "\ntitle T\ngenre Other\ntempo 120\nkey C major\n";
        for (const char* g : {"a", "b", "c", "d"}) {
            text += std::string("group ") + g + " \"" + g + "\" " + g + "\n  kit standard\n";
            for (const char* k : {"x...", ".x..", "..x.", "...x"})
                text += std::string("  loop 1\n    kick ") + k + "\n";
        }
        const auto r =
            RecipeParser::parseText(text + "group vox \"V\" v\n  voice slt\n" + loops, name + ".recipe");
        EXPECT_TRUE(r.ok) << r.error;
        return r.pack;
    };
    const std::string shared = "  loop 1\n    notes C4 - . . E4 - . . G4 - . . C5 - . .\n";
    const std::vector<PackRecipe> packs{
        pack("one", shared + "  loop 1\n    notes C4 . C4 . . . . . . . . . . . . .\n" +
                        "  loop 1\n    notes C4 - - - . . . . . . . . . . . .\n" +
                        "  loop 1\n    notes . . . . C4 - - - . . . . . . . .\n"),
        pack("two", "  loop 1\n    notes D4 - . . F4 - . . A4 - . . D5 - . .\n" +
                        std::string("  loop 1\n    notes D4 . D4 . . . . . . . . . . . . .\n") +
                        "  loop 1\n    notes . . . . . . . . D4 - - - . . . .\n" +
                        "  loop 1\n    notes . . . . . . . . . . . . D4 - - -\n")};
    EXPECT_EQ(VoiceChecker::ownRhythms(packs), (std::vector<int>{2, 2}));
}

TEST(TruePeak, ALoopIsReadAcrossItsSeam) {
    // The loop ends on one side of a crest and starts on the other: only read round does the
    // crest between the last and the first frame show.
    StereoBuffer b(1000);
    for (size_t i = 0; i < b.frames(); ++i) {
        const double t = static_cast<double>(i) + 0.5;  // the crest sits between frame 999 and 0
        const double d = std::min(t, 1000.0 - t);
        b.left(i) = b.right(i) = static_cast<float>(0.8 * std::cos(2 * PI * d / 8.0));
    }
    EXPECT_GT(TruePeak::of(b, true), b.peak() + 0.02f);
}

// Groups of one-bar loops, each a single band-limited click at the start of its bar.
FillChecker::Groups clickGroups(int groups, int loops, float amp, size_t bar) {
    FillChecker::Groups out(static_cast<size_t>(groups));
    for (auto& g : out) {
        for (int l = 0; l < loops; ++l) {
            StereoBuffer b(bar);
            for (size_t i = 0; i < 64; ++i) {
                const double x = (static_cast<double>(i) - 32.0) / 4.0;
                const float v = amp * static_cast<float>(std::exp(-x * x));
                b.left(100 + i) = v;
                b.right(100 + i) = v;
            }
            g.push_back(b);
        }
    }
    return out;
}

TEST(FillChecker, FillsHoldAtMostFifteenLoopsOnTheFirstEightBarsAndRepeatWithTheirSeed) {
    const size_t bar = 4410;
    const float amp = 0.05f;
    const auto groups = clickGroups(8, 3, amp, bar);
    const FillChecker::Result a = FillChecker::run(groups, bar, 42, 2);
    ASSERT_EQ(a.peaks.size(), static_cast<size_t>(FillChecker::FILLS));
    for (float p : a.peaks) {
        // Fifteen loops on eight bars: at least two share a bar, never more than fifteen.
        EXPECT_GE(p, 2 * amp * 0.999f);
        EXPECT_LE(p, 15 * amp * 1.001f);
        // Whole clicks stack: a peak is a whole number of them.
        EXPECT_NEAR(p / amp, std::round(p / amp), 0.01);
    }
    EXPECT_LE(a.p95, a.worst);
    EXPECT_EQ(FillChecker::run(groups, bar, 42, 3).peaks, a.peaks);  // threads do not matter
    EXPECT_NE(FillChecker::run(groups, bar, 43, 2).peaks, a.peaks);
    // At full level the stacks go over full scale as often as the report says.
    const FillChecker::Result hot = FillChecker::run(clickGroups(8, 3, 0.3f, bar), bar, 42, 2);
    size_t over = 0;
    for (float p : hot.peaks) over += p > 1.0f;
    EXPECT_GT(over, 0u);
    EXPECT_DOUBLE_EQ(hot.overFullScale, static_cast<double>(over) / static_cast<double>(hot.peaks.size()));
}

TEST(StereoImage, OpposedAndWideLoopsAreMadeMonoSafe) {
    struct Case {
        const char* name;
        float rightOf;  // right = rightOf * left + (1 - |rightOf|) * other noise
        float expectCorrelation;
    };
    const Case cases[] = {
        {"opposite phase", -1.0f, -1.0f}, {"mostly opposed", -0.8f, -0.95f}, {"unrelated", 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StereoBuffer b(44100);
        Random rng(3);
        for (size_t i = 0; i < b.frames(); ++i) {
            const float l = static_cast<float>(rng.bipolar()) * 0.3f;
            const float o = static_cast<float>(rng.bipolar()) * 0.3f;
            b.left(i) = l;
            b.right(i) = c.rightOf * l + (1.0f - std::fabs(c.rightOf)) * o;
        }
        const StereoImage::Figures before = StereoImage::measure(b);
        EXPECT_NEAR(before.correlation, c.expectCorrelation, 0.1f);
        EXPECT_GT(before.monoLossDb, 2.9f);
        EXPECT_TRUE(StereoImage::makeMonoSafe(b, 2.0f));
        const StereoImage::Figures after = StereoImage::measure(b);
        EXPECT_GT(after.correlation, 0.2f);
        EXPECT_LE(after.monoLossDb, 2.0f + 1e-3f);
        EXPECT_GT(b.rms(), 0.05f);  // still sounds
    }
    StereoBuffer mono = tone(440, 0, 0.5f, 4410);
    EXPECT_FALSE(StereoImage::makeMonoSafe(mono, 2.0f));
}

// Hits every 250 ms: a sharp strike (a few ms of noise) and a body that rings on for 80 ms.
StereoBuffer hits() {
    StereoBuffer b(44100 * 2);
    Random rng(11);
    for (size_t at = 2205; at + 11025 <= b.frames(); at += 11025) {
        for (size_t i = 0; i < 3528; ++i) {
            const double t = static_cast<double>(i) / 44100.0;
            const float strike = i < 220 ? static_cast<float>(rng.bipolar()) * 0.9f : 0.0f;
            const float body = static_cast<float>(0.15 * std::sin(2 * PI * 180.0 * t) * std::exp(-t / 0.04));
            b.left(at + i) = b.right(at + i) = strike + body;
        }
    }
    return b;
}

TEST(TransientMeter, AShortReleaseLimiterFlattensAttacksAndTheFinisherDoesNot) {
    const StereoBuffer dry = hits();
    ASSERT_EQ(TransientMeter::attacks(dry).size(), 7u);
    EXPECT_NEAR(TransientMeter::attackLossDb(dry, dry), 0.0f, 1e-4f);
    StereoBuffer flattened = dry;
    std::string error;
    ASSERT_TRUE(EffectChain::apply(flattened, {{"limit", {"12", "15"}, 1}}, 44100, error)) << error;
    EXPECT_GT(TransientMeter::attackLossDb(dry, flattened), 8.0f);
    // The finisher's own limiting of a drum group's loop takes at most 3 dB off any attack.
    GroupRecipe group;
    group.kit = "standard";
    group.loops.resize(1);
    StereoBuffer finished = dry;
    LoopFinisher::Figures figures;
    ASSERT_TRUE(LoopFinisher::finish(finished, group, group.loops[0], 44100, error, &figures)) << error;
    EXPECT_GT(figures.attackLossDb, 0.5f);  // it did limit them, a little
    EXPECT_LE(figures.attackLossDb, 3.0f);
    EXPECT_LE(TransientMeter::attackLossDb(dry, finished), 3.0f);
}

TEST(TransientMeter, VinylClicksStandOutOfTheHissUntilALimiterTakesThem) {
    const StereoBuffer crackle = NoiseSource::render("crackle", 44100 * 4, 1.0f, 5);
    const float raw = TransientMeter::clickProminenceDb(crackle);
    EXPECT_GE(raw, 18.0f);
    // Limited the way drums used to be, round after round down to a crest of 8 dB with a short
    // release: the clicks sink into the hiss.
    StereoBuffer limited = crackle;
    std::string error;
    for (int round = 0; round < 4; ++round) {
        const float over = LoopFinisher::crestDb(limited) - 8.0f;
        if (over <= 0.25f) break;
        const std::string db = std::to_string(std::min(over, 20.0f));
        ASSERT_TRUE(EffectChain::apply(limited, {{"limit", {db, "15"}, 1}}, 44100, error)) << error;
        limited.scale(0.5f / limited.peak());
    }
    EXPECT_LT(TransientMeter::clickProminenceDb(limited), 15.0f);
    EXPECT_LT(TransientMeter::clickProminenceDb(limited), raw - 5.0f);
    // Hiss alone has no clicks.
    StereoBuffer hiss(44100);
    Random rng(1);
    for (size_t i = 0; i < hiss.frames(); ++i)
        hiss.left(i) = hiss.right(i) = static_cast<float>(rng.bipolar()) * 0.01f;
    EXPECT_LT(TransientMeter::clickProminenceDb(hiss), 15.0f);
}

TEST(SoundFontSynth, PresetsInOppositePhaseComeOutMonoSafe) {
    const char* font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "fluid-soundfont-gm is not installed";
    SoundFontSynth synth(font);
    ASSERT_TRUE(synth.ok()) << synth.error();
    // Halo and warm pads, whose stereo samples are in opposite phase, and a piano that is not.
    for (int program : {94, 89, 0}) {
        SCOPED_TRACE(program);
        SoundFontSynth::Channel c;
        c.program = program;
        std::vector<SoundFontSynth::Event> events;
        for (int key : {57, 60, 64}) {
            events.push_back({0.0, true, 0, key, 100});
            events.push_back({44100.0, false, 0, key, 0});
        }
        const StereoBuffer out = synth.render({c}, events, 44100 * 2, 0);
        ASSERT_FALSE(out.empty()) << synth.error();
        const StereoImage::Figures f = StereoImage::measure(out);
        EXPECT_GT(f.correlation, 0.2f);
        EXPECT_LE(f.monoLossDb, SoundFontSynth::PRESET_MONO_LOSS_DB + 1e-3f);
    }
}

}  // namespace
}  // namespace vz::tools
