// Rendering loops: exact lengths, tails folded onto the start, seamless effects, levels, and the
// same bytes from the same recipe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "content/AudioFile.h"
#include "content/EffectChain.h"
#include "content/Leveller.h"
#include "content/LoopAnalyzer.h"
#include "content/LoopRenderer.h"
#include "content/OggVorbisWriter.h"
#include "content/RecipeParser.h"
#include "support/TempDir.h"

namespace vz::tools {
namespace {

namespace fs = std::filesystem;

const char* SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* KITS = "/usr/share/hydrogen/data/drumkits";

// `cycles` counts over the whole buffer, not per second, and equals hertz only for 44100 frames at
// 44100 Hz. A whole number of cycles makes the end meet the start.
StereoBuffer sine(size_t frames, double cycles, float amp = 0.5f) {
    StereoBuffer b(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float v = amp * static_cast<float>(std::sin(2.0 * std::numbers::pi * cycles * i / frames));
        b.left(i) = v;
        b.right(i) = v;
    }
    return b;
}

// Averages the squares of both channels, hence the division by twice the count. The count must not
// be zero, and the range must lie inside the buffer.
float rmsOf(const StereoBuffer& b, size_t from, size_t count) {
    double s = 0;
    for (size_t i = from; i < from + count; ++i) s += b.left(i) * b.left(i) + b.right(i) * b.right(i);
    return static_cast<float>(std::sqrt(s / (2.0 * count)));
}

// A five-group pack at 120 bpm whose "keys" group holds the loops under test.
PackRecipe pack(const std::string& keysLoops) {
    // The four drum groups come first, so the tests find "keys" at groups[4] and a drum loop at
    // groups[0].
    std::string s = "pack render_test\ntitle R\ngenre Other\ntempo 120\nkey C major\n";
    for (const char* g : {"a", "b", "c", "d"}) {
        s += std::string("group ") + g + " \"" + g + "\" " + g + "\n  kit standard\n";
        for (int l = 0; l < 4; ++l) s += "  loop 1\n    kick x... .... .... ....\n";
    }
    s += "group keys \"Keys\" KY\n  instrument 0\n  reverb 0\n" + keysLoops;
    auto r = RecipeParser::parseText(s, "render_test.recipe");
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(r.ok) << r.error;
    return r.pack;
}

// The members are constructed before SetUp runs, so their constructors are called even when the
// test is then skipped.
class LoopRendering : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(SOUNDFONT)) GTEST_SKIP() << "fluid-soundfont-gm is not installed";
    }
    SoundFontSynth synth{SOUNDFONT};
    DrumKit kits{KITS};
    // Must be declared after the synth and the kits: members are initialised in order of
    // declaration, and the renderer is built from both.
    LoopRenderer renderer{synth, kits};
};

TEST_F(LoopRendering, LoopsLastTheirBarsAndReleasesRingIntoTheStart) {
    const PackRecipe p = pack(
        "  loop 1 \"early\"\n    notes . . C4 - . . . . . . . . . . . .\n"
        "  loop 1 \"late\"\n    notes . . . . . . . . . . . . C4 - - -\n"
        "  loop 2 \"two\"\n    notes C4 - - - . . . . . . . . . . . . | . . . . . . . . . . . . C4 - - -\n"
        "  loop 4 \"four\"\n    notes C4+E4+G4 - - - - - - - - - - - - - - - | . . . . . . . . . . . . . . . "
        ". | "
        ". . . . . . . . . . . . . . . . | . . . . . . . . . . . . E4 - - -\n");
    // One bar at 120 bpm: four beats of half a second at 44100 Hz.
    const size_t bar = 88200;
    const size_t bars[] = {1, 1, 2, 4};
    std::vector<StereoBuffer> loops;
    for (size_t l = 0; l < 4; ++l) {
        auto r = renderer.render(p, p.groups[4], l);
        ASSERT_TRUE(r.ok) << r.error;
        // A release ringing past the end must not lengthen the loop; the two-bar one is exactly
        // 176400 frames.
        EXPECT_EQ(r.audio.frames(), bars[l] * bar) << "loop " << l;
        EXPECT_FALSE(LoopAnalyzer::analyze(r.audio).click) << "loop " << l;
        loops.push_back(std::move(r.audio));
    }
    // The early note has died away long before the loop ends: silence at the start. The late note
    // is released at the very end, and its release is heard at the start of the next pass.
    const size_t tenMs = 441;
    EXPECT_LT(rmsOf(loops[0], 0, tenMs), 1e-4f);
    EXPECT_GT(rmsOf(loops[1], 0, tenMs), 1e-3f);
    // Stricter than the two limits above, which alone would guarantee only a factor of ten.
    EXPECT_GT(rmsOf(loops[1], 0, tenMs), 20.0f * rmsOf(loops[0], 0, tenMs));
}

TEST_F(LoopRendering, TheSameRecipeGivesTheSameSamplesWhateverWasRenderedBefore) {
    const PackRecipe p = pack(
        "  loop 1\n    notes C4 - E4 - G4 - . . C5 - - - . . . .\n"
        "  loop 1\n    notes A3+C4+E4 - - - - - - - - - - - - - - -\n"
        "  loop 1\n    notes C4 . . . . . . . . . . . . . . .\n"
        "  loop 1\n    notes G4 . . . . . . . . . . . . . . .\n");
    // Another keys loop and a drum loop are rendered in between, so anything the shared synth or
    // kits carried over would change the repeat.
    const auto first = renderer.render(p, p.groups[4], 0);
    const auto other = renderer.render(p, p.groups[4], 1);
    const auto drums = renderer.render(p, p.groups[0], 0);
    const auto again = renderer.render(p, p.groups[4], 0);
    ASSERT_TRUE(first.ok && other.ok && drums.ok && again.ok);
    // Equal lengths are required first, since the comparison below reads the same number of bytes
    // from both buffers.
    ASSERT_EQ(first.audio.frames(), again.audio.frames());
    // Compares bits, with no tolerance: two channels of floats, 705600 bytes for this one-bar
    // loop.
    EXPECT_EQ(std::memcmp(first.audio.data(), again.audio.data(), first.audio.frames() * 2 * sizeof(float)),
              0);
}

TEST(OggVorbis, SameAudioSameBytesAndExactLength) {
    const vz::test::TempDir tmp("ogg");
    const fs::path& dir = tmp.path;
    // 141120 frames are 3.2 seconds at 44100 Hz, so 440 × 3.2 = 1408 whole cycles make a 440 Hz
    // tone.
    const StereoBuffer audio = sine(70560 * 2, 440.0 * 3.2);
    std::string error;
    ASSERT_TRUE(OggVorbisWriter::write(dir / "a.ogg", audio, 0.5, 7, error)) << error;
    ASSERT_TRUE(OggVorbisWriter::write(dir / "b.ogg", audio, 0.5, 7, error)) << error;
    auto bytes = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The whole files are compared, so anything in the container that varied between two writes
    // would fail this as well.
    EXPECT_EQ(bytes(dir / "a.ogg"), bytes(dir / "b.ogg"));
    AudioFile::Info info;
    ASSERT_TRUE(AudioFile::info(dir / "a.ogg", info, error)) << error;
    // The length must survive encoding to the frame, or a loop would drift against its bar.
    EXPECT_EQ(info.frames, 70560 * 2);
    EXPECT_EQ(info.rate, 44100);
    EXPECT_EQ(info.channels, 2);
    StereoBuffer decoded;
    ASSERT_TRUE(AudioFile::read(dir / "a.ogg", decoded, error)) << error;
    // Vorbis is lossy, so only the level is compared: about 0.354 for a sine of amplitude 0.5.
    EXPECT_NEAR(decoded.rms(), audio.rms(), 0.01);
}

TEST(LoopAnalyzer, TellsASeamlessLoopFromAClick) {
    // At this length the cycle counts below are also frequencies in hertz at 44100 Hz.
    const size_t n = 44100;
    EXPECT_FALSE(LoopAnalyzer::analyze(sine(n, 100)).click);  // whole cycles: meets itself
    StereoBuffer cut = sine(n, 100.25);                       // a quarter cycle short: a jump at the seam
    // The tone starts at 0 and ends near its peak of 0.5, so the jump at the seam is about half of
    // full scale.
    const auto s = LoopAnalyzer::analyze(cut);
    EXPECT_TRUE(s.click);
    EXPECT_GT(s.seamStep, 0.0f);
    // Repairs the buffer in place; analysing the same buffer again must then find no click.
    LoopAnalyzer::declickSeam(cut);
    EXPECT_FALSE(LoopAnalyzer::analyze(cut).click);
    // Bands: a 60 Hz sine is all low, a 6 kHz one all high.
    EXPECT_GT(LoopAnalyzer::analyze(sine(n, 60)).bands[0], 0.95f);
    EXPECT_GT(LoopAnalyzer::analyze(sine(n, 6000)).bands[3], 0.95f);
}

TEST(EffectChain, EffectsWithMemoryWrapAroundTheSeam) {
    const size_t bar = 88200;
    // A click in the last sixteenth, delayed by an eighth: its echo lands one sixteenth into the loop.
    StereoBuffer loop(bar);
    // Frame 82688. An eighth of a bar, 11025 frames, later is 93713, which wraps to 5513, inside
    // the window starting at bar / 16 = 5512.
    const size_t at = bar - bar / 16;
    for (size_t i = 0; i < 32; ++i) loop.left(at + i) = loop.right(at + i) = 0.8f * (1.0f - i / 32.0f);
    std::string error;
    ASSERT_TRUE(EffectChain::apply(loop, {{"delay", {"1/8", "0.3", "0.5"}, 1}}, bar, error)) << error;
    EXPECT_GT(rmsOf(loop, bar / 16, 32), 0.1f);
    // This window, from frame 2756, lies before the echo and must stay silent, which shows that
    // the delay wrapped to the right place.
    EXPECT_LT(rmsOf(loop, bar / 32, 32), 1e-6f);

    // Filters, gates, pumps, wobble and rooms over a steady tone keep the seam smooth.
    const std::vector<std::vector<EffectSpec>> chains = {
        {{"lowpass", {"300>5000"}, 1}}, {{"gate", {"x.x.xx.x.x.xx.x."}, 1}},
        {{"duck", {"0.6"}, 1}},         {{"wobble", {"20"}, 1}},
        {{"space", {"0.5"}, 1}},        {{"tremolo", {"1/8", "0.5"}, 1}},
        {{"env", {"rise"}, 1}},         {{"limit", {"6"}, 1}},
    };
    for (const auto& chain : chains) {
        // A fresh tone for each chain, with whole cycles in the bar, so any click found comes from
        // the effect.
        StereoBuffer tone = sine(bar, 220);
        ASSERT_TRUE(EffectChain::apply(tone, chain, bar, error)) << chain[0].name << ": " << error;
        EXPECT_EQ(tone.frames(), bar);
        EXPECT_FALSE(LoopAnalyzer::analyze(tone).click) << chain[0].name;
    }
    // Each of these two specs must draw a complaint, that is, a text that isn't empty.
    EXPECT_NE(EffectChain::check({"delay", {"3/16", "1.2", "0.3"}, 1}), "");
    EXPECT_NE(EffectChain::check({"chorus", {}, 1}), "");
}

TEST(EffectChain, LimiterTakesTheRequestedDecibelsOffThePeaks) {
    StereoBuffer loop = sine(44100, 110, 0.2f);
    // The spike sets the peak: 0.9 less 6 dB is about 0.45, still well above the 0.2 tone, which
    // therefore needs no reduction of its own.
    for (size_t i = 20000; i < 20100; ++i) loop.left(i) = loop.right(i) = 0.9f;  // one spike
    const float before = loop.peak();
    std::string error;
    ASSERT_TRUE(EffectChain::apply(loop, {{"limit", {"6"}, 1}}, 44100, error)) << error;
    EXPECT_NEAR(LoopAnalyzer::toDb(loop.peak()), LoopAnalyzer::toDb(before) - 6.0f, 0.5f);
    EXPECT_NEAR(rmsOf(loop, 0, 10000), 0.2f / std::sqrt(2.0f), 0.01f);  // far from the spike: untouched
}

TEST(Leveller, GroupsReachTheirTargetsUnderTheCeilings) {
    std::vector<std::vector<StereoBuffer>> groups(3);
    groups[0].push_back(sine(88200, 100, 0.05f));
    groups[0].push_back(sine(88200, 200, 0.3f));
    groups[1].push_back(sine(88200, 300, 0.1f));
    StereoBuffer spiky = sine(88200, 400, 0.01f);
    spiky.left(100) = spiky.right(100) = 0.9f;
    groups[2].push_back(spiky);
    const auto report = Leveller::level(groups, {-20.0f, -26.0f, -10.0f}, -1.0f, -1.0f, 12.0f);
    // Group 0's loops end up at one loudness (BS.1770); its level (gated RMS) falls between
    // theirs, as the ear weights their pitches differently. Group 1's only loop sits at its level.
    EXPECT_NEAR(Leveller::loopLufs(groups[0][0]), Leveller::loopLufs(groups[0][1]), 0.1);
    const float low = LoopAnalyzer::toDb(groups[0][0].gatedRms());
    const float high = LoopAnalyzer::toDb(groups[0][1].gatedRms());
    EXPECT_GT(std::fabs(high - low), 0.5f);
    EXPECT_NEAR(0.5f * (low + high), -20.0f + report.packTrimDb, 0.1f);  // levels before the pack trim
    EXPECT_NEAR(LoopAnalyzer::toDb(groups[1][0].gatedRms()), -26.0f + report.packTrimDb, 0.1f);
    EXPECT_NEAR(report.groupLufs[1] + report.packTrimDb, Leveller::loopLufs(groups[1][0]), 0.1);
    EXPECT_EQ(report.loopsCappedByPeak, 1);  // the spike stops group 2 short of its target
    EXPECT_LE(Leveller::firstLoopsMix(groups).peak(), std::pow(10.0f, -1.0f / 20.0f) + 1e-4f);
    for (const auto& g : groups) {
        for (const auto& l : g) EXPECT_LT(l.peak(), 0.9f);
    }
}

// Ten frames folded to four make two full passes and a partial one, so the first two positions sum
// three values and the last two only two: 12, 15, 8 and 10.
TEST(StereoBuffer, FoldingWrapsEverythingPastTheLoop) {
    StereoBuffer b(10);
    for (size_t i = 0; i < 10; ++i) b.left(i) = static_cast<float>(i);
    b.foldTail(4);  // 0..3 + 4..7 + 8..9
    ASSERT_EQ(b.frames(), 4u);
    EXPECT_FLOAT_EQ(b.left(0), 0 + 4 + 8);
    EXPECT_FLOAT_EQ(b.left(1), 1 + 5 + 9);
    EXPECT_FLOAT_EQ(b.left(2), 2 + 6);
    EXPECT_FLOAT_EQ(b.left(3), 3 + 7);
}

}  // namespace
}  // namespace vz::tools
