// The builder's checks across a pack, each on a recipe made to break it (the build fails and names
// the pack and the loops); sung vocal chops: a voice on the note's pitch, not a held tone; kicks in
// the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "content/ContentBuilder.h"
#include "content/KickTuner.h"
#include "content/Leveller.h"
#include "content/LoopAnalyzer.h"
#include "content/LoopFinisher.h"
#include "content/LoopRenderer.h"
#include "content/PackChecker.h"
#include "content/RecipeParser.h"
#include "content/VoiceChecker.h"
#include "support/TempDir.h"

namespace vz::tools {
namespace {

namespace fs = std::filesystem;

const char* SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* KITS = "/usr/share/hydrogen/data/drumkits";

std::string bar(int step) {
    std::string s(16, '.');
    s[static_cast<size_t>(step % 16)] = 'x';
    return s.substr(0, 4) + " " + s.substr(4, 4) + " " + s.substr(8, 4) + " " + s.substr(12, 4);
}

// Five drum groups of four one-bar loops at 120 bpm; `loop(g, l)` writes loop l of group g and
// `level` every group's level line.
template <class LoopText>
std::string packText(const std::string& name, const std::string& level, LoopText loop) {
    std::string s = "pack " + name + "\ntitle T\ngenre Other\ntempo 120\nkey C major\n";
    const char* keys[] = {"a", "b", "c", "d", "e"};
    for (int g = 0; g < 5; ++g) {
        s += std::string("group ") + keys[g] + " \"" + keys[g] + "\" M" + std::to_string(g) +
             "\n  kit standard\n  " + level + "\n";
        for (int l = 0; l < 4; ++l) s += "  loop 1\n" + loop(g, l);
    }
    return s;
}

// Every loop a different groove over the same sixteenth hats: a kick, a snare and a shaker on
// steps of its own.
std::string groove(int g, int l) {
    const int k = g * 4 + l;
    return "    kick " + bar(k % 16) + "\n    snare " + bar((k * 5 + 4) % 16) + "\n    shaker " +
           bar((k * 7 + 1) % 16) + "\n    hat xxxx xxxx xxxx xxxx\n    tamb ..x. ..x. ..x. ..x.\n";
}

struct Build {
    bool ok = false;
    std::string error;
};

Build build(const std::string& name, const std::string& text) {
    test::TempDir dir("pack_checks");
    fs::create_directories(dir.path / "recipes");
    std::ofstream(dir.path / "recipes" / (name + ".recipe")) << text;
    ContentBuilder::Options o;
    o.recipes = dir.path / "recipes";
    o.out = dir.path / "out";
    o.appVersion = "test";
    ContentBuilder b(o);
    Build r;
    r.ok = b.run();
    r.error = b.error();
    return r;
}

class PackChecks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(SOUNDFONT)) GTEST_SKIP() << "fluid-soundfont-gm is not installed";
    }
};

TEST_F(PackChecks, DistinctGroovesAtSensibleLevelsBuild) {
    const Build b = build("fine", packText("fine", "level -28", groove));
    EXPECT_TRUE(b.ok) << b.error;
}

TEST_F(PackChecks, LevelsTooHotForTheDenseArrangementFailNamingTheLoops) {
    // Every group at -6 dBFS: two loops of each together would need far more than the allowed trim.
    // Every loop also has a kick on the one: two loops of every group together peak some 18 dB over
    // the ceiling, more than the allowed trim.
    const Build b = build("hot", packText("hot", "level -6", [](int g, int l) {
                              return groove(g, l) + "    kick2 x... .... .... ....\n";
                          }));
    ASSERT_FALSE(b.ok);
    EXPECT_NE(b.error.find("hot.recipe"), std::string::npos) << b.error;
    EXPECT_NE(b.error.find("two loops of every group together peak at"), std::string::npos) << b.error;
    EXPECT_NE(b.error.find("a/"), std::string::npos) << b.error;
    EXPECT_NE(b.error.find("e/"), std::string::npos) << b.error;
}

TEST_F(PackChecks, NearCopiesInAGroupFailNamingBothLoops) {
    // Group c's second loop repeats its first, a decibel down (so not the same recipe).
    const Build b =
        build("copies", packText("copies", "level -28", [](int g, int l) {
                  return groove(g, g == 2 && l == 1 ? 0 : l) + (g == 2 && l == 1 ? "    gain -1\n" : "");
              }));
    ASSERT_FALSE(b.ok);
    EXPECT_NE(b.error.find("copies.recipe: loops too alike"), std::string::npos) << b.error;
    EXPECT_NE(b.error.find("c/1 ~ c/2"), std::string::npos) << b.error;
}

// Group e's loops are noise shaped over the bar; `second` is its second loop.
std::string noiseGroup(int g, int l, const std::string& second) {
    if (g != 4) return groove(g, l);
    const char* shapes[] = {"swell", "", "rise", "fall"};
    if (l == 1) return second;
    return std::string("    source noise\n    fx bandpass 300>4000 2\n    fx env ") + shapes[l] + "\n";
}

TEST_F(PackChecks, TheSameRecipeTwiceInAGroupIsRefusedBeforeRendering) {
    // Noise of two seeds: the waveforms do not correlate, but it is the same loop to a listener.
    const Build b =
        build("twice", packText("twice", "level -28", [](int g, int l) {
                  return noiseGroup(g, l, "    source noise\n    fx bandpass 300>4000 2\n    fx env swell\n");
              }));
    ASSERT_FALSE(b.ok);
    EXPECT_NE(b.error.find("twice.recipe: loops with the same recipe: e/1 = e/2"), std::string::npos)
        << b.error;
}

TEST_F(PackChecks, LoopsThatRiseAndFallAlikeAreRefusedWhateverTheirWaveforms) {
    // A little less noise, the same swell: recipes differ, envelopes do not.
    const Build b = build(
        "alike", packText("alike", "level -28", [](int g, int l) {
            return noiseGroup(g, l, "    source noise 0.9\n    fx bandpass 300>4000 2\n    fx env swell\n");
        }));
    ASSERT_FALSE(b.ok);
    EXPECT_NE(b.error.find("alike.recipe: loops too alike"), std::string::npos) << b.error;
    EXPECT_NE(b.error.find("e/1 ~ e/2 (waveforms 0.0"), std::string::npos) << b.error;
    // A different shape over the same noise passes.
    const Build ok = build("apart", packText("apart", "level -28", [](int g, int l) {
                               return noiseGroup(g, l,
                                                 "    source noise 0.9\n    fx bandpass 300>4000 2\n    fx "
                                                 "env dip\n    fx tremolo 1/16 0.8\n");
                           }));
    EXPECT_TRUE(ok.ok) << ok.error;
}

TEST_F(PackChecks, APreviewThatCannotReachTheCommonLoudnessFails) {
    // One kick a bar in every loop and nothing else: no gain under the ceiling makes that as loud as a song.
    const Build b = build("clicks", packText("clicks", "level -28", [](int g, int l) {
                              return "    kick " + bar(g * 4 + l) + "\n";
                          }));
    ASSERT_FALSE(b.ok);
    EXPECT_NE(b.error.find("clicks.recipe: the preview reaches"), std::string::npos) << b.error;
}

TEST_F(PackChecks, ASilentLoopFailsTheBuildNamingIt) {
    // d/3 plays one rim shot at velocity 1, 40 dB down: no level to bring up, a tile that plays nothing.
    const Build b = build("quiet", packText("quiet", "level -28", [](int g, int l) {
                              if (g == 3 && l == 2)
                                  return std::string("    rim x... .... .... .... vel=1\n    gain -40\n");
                              return groove(g, l);
                          }));
    ASSERT_FALSE(b.ok);
    EXPECT_NE(b.error.find("quiet.recipe: d/3 is silent"), std::string::npos) << b.error;
}

TEST(Leveller, APackNeedingMoreThanItsTrimIsReportedOverTheCeiling) {
    std::vector<std::vector<StereoBuffer>> groups(4);
    for (auto& g : groups) {
        for (int l = 0; l < 2; ++l) {
            StereoBuffer b(44100);
            for (size_t i = 0; i < b.frames(); ++i)
                b.left(i) = b.right(i) =
                    0.5f * static_cast<float>(
                               std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(i) / 44100.0));
            g.push_back(b);
        }
    }
    // Eight sines in phase peaking at -6 dBFS each (their level, -9 dB, is where they are) sum to
    // +12 dBFS: 13 dB over a -1 dBFS ceiling.
    const float level = LoopAnalyzer::toDb(0.5f / std::sqrt(2.0f));
    auto within = groups;
    const auto wide = Leveller::level(within, {level, level, level, level}, -1.0f, -1.0f, 14.0f);
    EXPECT_FALSE(wide.denseOverCeiling);
    EXPECT_LE(LoopAnalyzer::toDb(wide.densePeak), -1.0f + 1e-3f);
    const auto tight = Leveller::level(groups, {level, level, level, level}, -1.0f, -1.0f, 12.0f);
    EXPECT_TRUE(tight.denseOverCeiling);
    EXPECT_NEAR(tight.packTrimDb, -12.0f, 0.01f);
    EXPECT_NEAR(LoopAnalyzer::toDb(tight.densePeakBefore), 12.0f, 0.1f);
}

// The pitch of a voiced sound from its autocorrelation, 60..1000 Hz: the shortest lag that
// correlates nearly as well as the best (longer ones are its multiples).
double pitchHz(const StereoBuffer& b, size_t from, size_t count) {
    std::vector<double> r(735, 0.0);
    double best = 0;
    for (size_t lag = 44; lag < r.size(); ++lag) {
        double c = 0, e1 = 0, e2 = 0;
        for (size_t i = from; i < from + count; ++i) {
            c += b.left(i) * b.left(i + lag);
            e1 += b.left(i) * b.left(i);
            e2 += b.left(i + lag) * b.left(i + lag);
        }
        r[lag] = c / std::sqrt(e1 * e2 + 1e-12);
        best = std::max(best, r[lag]);
    }
    for (size_t lag = 45; lag + 1 < r.size(); ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
            return 44100.0 / static_cast<double>(lag);
    }
    return 0;
}

PackRecipe voicePack(const std::string& loops) {
    std::string s = "pack vox_test\ntitle V\ngenre Other\ntempo 120\nkey A minor\n";
    for (const char* g : {"a", "b", "c", "d"}) {
        s += std::string("group ") + g + " \"" + g + "\" " + g + "\n  kit standard\n";
        for (int l = 0; l < 4; ++l) s += "  loop 1\n    kick x... .... .... ....\n";
    }
    s += "group vox \"Vox\" VX\n  voice slt shift=1.2\n  words hey\n  reverb 0\n" + loops;
    auto r = RecipeParser::parseText(s, "vox_test.recipe");
    EXPECT_TRUE(r.ok) << r.error;
    return r.pack;
}

TEST_F(PackChecks, VocalChopsAreWordsSungOnTheNotesPitch) {
    SoundFontSynth synth{SOUNDFONT};
    DrumKit kits{KITS};
    LoopRenderer renderer{synth, kits};
    const PackRecipe p = voicePack(
        "  loop 1\n    notes A3 - - - . . . . . . . . . . . .\n"
        "  loop 1\n    notes E4 - - - . . . . . . . . . . . .\n"
        "  loop 1\n    notes A3 - - - . . . . . . . . . . . .\n    words oh\n"
        "  loop 1\n    notes A3 - - - . . . . A3 - - - . . . .\n    instrument 53\n");
    const GroupRecipe& vox = p.groups.back();
    std::vector<StereoBuffer> loops;
    for (size_t l = 0; l < vox.loops.size(); ++l) {
        auto r = renderer.render(p, vox, l);
        ASSERT_TRUE(r.ok) << r.error;
        loops.push_back(std::move(r.audio));
    }
    // The word starts on its step, sounds within its note (four sixteenths: 500 ms), then stops.
    const size_t note = 22050;
    float head = 0, tail = 0;
    for (size_t i = 0; i < 441; ++i) head = std::max(head, std::fabs(loops[0].left(i)));
    for (size_t i = note + 1000; i < loops[0].frames(); ++i)
        tail = std::max(tail, std::fabs(loops[0].left(i)));
    EXPECT_GT(head, 0.005f);
    EXPECT_LT(tail, 1e-4f);
    // In tune: A3 is 220 Hz, E4 330 Hz, measured in the voiced middle of the word.
    EXPECT_NEAR(pitchHz(loops[0], 3000, 4000), 220.0, 220.0 * 0.03);
    EXPECT_NEAR(pitchHz(loops[1], 3000, 4000), 329.6, 329.6 * 0.03);
    // A word, not a held tone: the spectrum moves (its formants glide from "h" through "ey"), and a
    // different word sounds different at the same pitch.
    const auto early = LoopAnalyzer::analyze([&] {
        StereoBuffer b(2048);
        for (size_t i = 0; i < 2048; ++i) b.left(i) = b.right(i) = loops[0].left(500 + i);
        return b;
    }());
    const auto late = LoopAnalyzer::analyze([&] {
        StereoBuffer b(2048);
        for (size_t i = 0; i < 2048; ++i) b.left(i) = b.right(i) = loops[0].left(8000 + i);
        return b;
    }());
    EXPECT_GT(std::fabs(early.centroidHz - late.centroidHz), 150.0f)
        << early.centroidHz << " Hz then " << late.centroidHz << " Hz";
    EXPECT_LT(PackChecker::correlation(loops[0], loops[2]), 0.6);
    // A loop with its own instrument still plays the soundfont (the choir), not the voice.
    EXPECT_LT(PackChecker::correlation(loops[0], loops[3]), 0.6);
    EXPECT_GT(loops[3].rms(), 0.001f);
}

TEST_F(PackChecks, VocalChopsGlideKeepTheirConsonantsAndTheirTopEnd) {
    SoundFontSynth synth{SOUNDFONT};
    DrumKit kits{KITS};
    LoopRenderer renderer{synth, kits};
    const PackRecipe p = voicePack(
        "  loop 2\n    notes A3 - - - . . . . E4 - - - . . . . | C4 - - - . . . . A3 - - - - - - -\n"
        "  loop 1\n    notes A3 - . . E4 - . . C4 - . . A3 - . .\n    words hey go\n"
        "    fx delay 1/8 0.5 0.5\n    fx space 0.6\n"
        "  loop 1\n    notes C4 - - - - - - - . . . . . . . .\n"
        "  loop 1\n    notes . . . . E4 - - - . . . . G4 - - -\n    words go\n    fx space 0.5\n");
    ASSERT_FALSE(p.groups.empty());
    const GroupRecipe& vox = p.groups.back();
    for (size_t l = 0; l < vox.loops.size(); ++l) {
        auto r = renderer.render(p, vox, l);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_FALSE(r.sung.empty());
        std::vector<VoiceChecker::Note> notes;
        for (const auto& n : r.sung)
            notes.push_back({n.at, n.frames, n.key, VoiceChecker::startsWithConsonant(n.word)});
        // Sung, not recited on one pitch: a glide into every note, a vibrato on the held ones.
        const double cents = VoiceChecker::pitchMovementCents(r.dryVoice, notes);
        EXPECT_GT(cents, 15.0) << "loop " << l + 1;
        EXPECT_LT(cents, 90.0) << "loop " << l + 1;
        // The echoes and the room step back under every word's start: the consonants rise out of
        // them nearly as they do dry.
        EXPECT_LT(VoiceChecker::consonantLossDb(r.audio, r.dryVoice, notes, 15.0), 3.0) << "loop " << l + 1;
        EXPECT_GE(VoiceChecker::topEndHz(r.audio), 6000.0) << "loop " << l + 1;
    }
}

TEST_F(PackChecks, FinishedDrumLoopsEndAtSilenceAndNoLoopKeepsDc) {
    SoundFontSynth synth{SOUNDFONT};
    DrumKit kits{KITS};
    LoopRenderer renderer{synth, kits};
    // A crash on the last sixteenth rings far past the end; a pad with a lopsided (DC) source.
    std::string s = "pack f\ntitle F\ngenre Other\ntempo 120\nkey C major\n";
    s += "group drums \"D\" DR\n  kit standard\n";
    for (int l = 0; l < 4; ++l)
        s += "  loop 1\n    crash .... .... .... ...x\n    kick x... .... .... ....\n";
    for (const char* g : {"b", "c", "d"}) {
        s += std::string("group ") + g + " \"" + g + "\" " + g + "\n  kit standard\n";
        for (int l = 0; l < 4; ++l) s += "  loop 1\n    kick x... .... .... ....\n";
    }
    s += "group pad \"P\" PD\n  instrument 89\n";
    for (int l = 0; l < 4; ++l) s += "  loop 1\n    notes C4 - - - - - - - - - - - - - - -\n";
    const auto r = RecipeParser::parseText(s, "f.recipe");
    ASSERT_TRUE(r.ok) << r.error;
    const size_t bar = static_cast<size_t>(r.pack.barFrames());
    for (size_t g : {size_t{0}, r.pack.groups.size() - 1}) {
        const GroupRecipe& group = r.pack.groups[g];
        auto loop = renderer.render(r.pack, group, 0);
        ASSERT_TRUE(loop.ok) << loop.error;
        StereoBuffer audio = loop.audio;
        const float crestBefore = LoopFinisher::crestDb(audio);
        for (size_t i = 0; i < audio.frames(); ++i) {
            audio.left(i) += 0.05f;  // DC the finisher has to take out
            audio.right(i) += 0.05f;
        }
        std::string error;
        ASSERT_TRUE(LoopFinisher::finish(audio, group, group.loops[0], bar, error)) << error;
        const LoopAnalyzer::Stats st = LoopAnalyzer::analyze(audio);
        EXPECT_LT(std::fabs(st.dc), 0.001f) << group.key;
        EXPECT_FALSE(st.click) << group.key;
        if (group.isRhythm()) {
            EXPECT_EQ(audio.left(audio.frames() - 1), 0.0f);
            EXPECT_EQ(audio.left(0), 0.0f);
            EXPECT_LT(LoopAnalyzer::toDb(st.endPeak), -30.0f) << "the crash is still ringing at the end";
        } else {
            EXPECT_GT(LoopAnalyzer::toDb(st.endPeak), -40.0f) << "a pad rings on over its seam";
        }
        // The finisher's dynamics: the hits' crest comes down a little, never by more than the
        // hits' limit (their attacks stay).
        if (group.isRhythm()) {
            StereoBuffer clean = loop.audio;
            ASSERT_TRUE(LoopFinisher::finish(clean, group, group.loops[0], bar, error)) << error;
            EXPECT_LT(LoopFinisher::crestDb(clean), crestBefore - 0.5f) << crestBefore;
            EXPECT_GT(LoopFinisher::crestDb(clean), crestBefore - LoopFinisher::HIT_MAX_LIMIT_DB - 0.5f)
                << crestBefore;
        }
    }
}

TEST_F(PackChecks, KicksAreTunedToTheRootOrFifthOfTheKey) {
    SoundFontSynth synth{SOUNDFONT};
    DrumKit kits{KITS};
    LoopRenderer renderer{synth, kits};
    // As the loops play them: alone, in a big room (whose combs ring low), driven, under rolls
    // and under recorded cymbals (whose rumble sits in the kick's band).
    const char* loops[] = {
        "  loop 1\n    kick x... .... .... ....\n",
        "  loop 1\n    kick x... .... x... ....\n    fx space 0.5 0.8\n",
        "  loop 1\n    kick x... ..x. .... ....\n    fx drive 2\n    fx limit 4\n",
        "  loop 1\n    kick x.x. xxxx x... ..x.\n    snare .... x... .... x...\n",
        "  loop 1\n    kick x... .... ..x. ....\n    hat x.x. x.x. x.x. x.x.\n    ride x.x. x.x. x.x. x.x.\n",
    };
    for (const char* kit : {"808", "standard", "electronic", "rumpf", "audiophob"}) {
        const bool sampled = std::string(kit) == "rumpf" || std::string(kit) == "audiophob";
        std::vector<double> pitches;
        for (const char* key : {"F minor", "A minor", "D major"}) {
            std::string s = std::string("pack k\ntitle K\ngenre Other\ntempo 120\nkey ") + key + "\n";
            for (const char* g : {"a", "b", "c", "d", "e"}) {
                s += std::string("group ") + g + " \"" + g + "\" " + g + "\n  kit " + kit + "\n";
                for (const char* l : loops) {
                    // The audiophob kit has no ride.
                    if (std::string(l).find("ride") != std::string::npos && std::string(kit) == "audiophob")
                        s += "  loop 1\n    kick x... .... ..x. ....\n    hat x.x. x.x. x.x. x.x.\n";
                    else
                        s += l;
                }
            }
            const auto r = RecipeParser::parseText(s, "k.recipe");
            ASSERT_TRUE(r.ok) << r.error;
            for (size_t l = 0; l < r.pack.groups[0].loops.size(); ++l) {
                if (!sampled && l == 4) continue;  // the soundfont's cymbals are not sampled
                const auto loop = renderer.render(r.pack, r.pack.groups[0], l);
                ASSERT_TRUE(loop.ok) << loop.error;
                ASSERT_FALSE(loop.kickOnsets.empty());
                const double alone = loop.kickHz;
                const double heard = KickTuner::pitchHz(loop.audio, loop.kickOnsets, loop.kickVoiceHz);
                ASSERT_GT(heard, 0) << kit << " loop " << l + 1;
                EXPECT_LT(std::fabs(KickTuner::semitonesToKey(alone, key)), 0.35)
                    << kit << " loop " << l + 1 << " in " << key << ": " << alone << " Hz alone";
                EXPECT_LT(std::fabs(KickTuner::semitonesToKey(heard, key)), 0.4)
                    << kit << " loop " << l + 1 << " in " << key << ": " << heard << " Hz in the loop";
                if (l == 0) pitches.push_back(heard);
            }
        }
        // F, A and D roots or fifths are not all the same note: the kick moved with the key.
        EXPECT_GT(*std::max_element(pitches.begin(), pitches.end()) /
                      *std::min_element(pitches.begin(), pitches.end()),
                  1.04)
            << kit;
    }
}

TEST_F(PackChecks, AKitsTunedHitsDoNotDependOnWhatWasAskedFirst) {
    // Loops tune their kicks by fractions of a cent apart; a kit keeps a tuned hit by the cent,
    // and whichever of them a thread asked for first, the same samples come out.
    SoundFontSynth synth{SOUNDFONT};
    for (const char* kit : {"rumpf", "808"}) {
        DrumKit a{KITS}, b{KITS};
        const DrumKit::Voice v = a.voice(kit, "kick");
        auto hit = [&](DrumKit& k, double tune) {
            if (v.sampled) return k.sample(v, tune);
            return k.rendered(v, tune, [&] {
                SoundFontSynth::Channel c;
                c.bank = v.bank;
                c.program = v.preset;
                c.drums = true;
                return synth.render({c}, {{0.0, true, 0, v.note, 127}, {4410.0, false, 0, v.note, 0}},
                                    StereoBuffer::RATE / 2, StereoBuffer::RATE);
            });
        };
        ASSERT_NE(hit(a, 0.2512), nullptr);
        const StereoBuffer* late = hit(a, 0.2538);
        const StereoBuffer* first = hit(b, 0.2538);
        ASSERT_TRUE(late != nullptr && first != nullptr);
        ASSERT_EQ(late->frames(), first->frames()) << kit;
        EXPECT_EQ(std::memcmp(late->data(), first->data(), late->frames() * 2 * sizeof(float)), 0) << kit;
    }
}

TEST(KickTuner, ALoopsKicksAreHeardByTheirBodies) {
    // Kicks of 55 Hz, a louder tom of 140 Hz ringing over one of them, and at the end a roll of
    // 70 Hz hits 90 ms apart: too short a body to show a pitch beside the others.
    StereoBuffer loop(88200);
    auto hit = [&](size_t at, double hz, double gain) {
        for (size_t i = 0; at + i < loop.frames() && i < 22050; ++i) {
            const double t = static_cast<double>(i) / 44100.0;
            const float v =
                static_cast<float>(gain * std::exp(-t * 6.0) * std::sin(2 * std::numbers::pi * hz * t));
            loop.left(at + i) += v;
            loop.right(at + i) += v;
        }
    };
    const std::vector<size_t> kicks{0, 22050};
    const std::vector<size_t> roll{76200, 80200, 84200};
    for (size_t at : kicks) hit(at, 55.0, 0.5);
    for (size_t at : roll) hit(at, 70.0, 0.8);
    hit(22050 + 4410, 140.0, 0.9);
    std::vector<size_t> all = kicks;
    all.insert(all.end(), roll.begin(), roll.end());
    // Near the kick's own pitch the tom is not heard as the kick; over the whole band it is.
    EXPECT_NEAR(KickTuner::pitchHz(loop, all, 55.0), 55.0, 1.0);
    EXPECT_NEAR(KickTuner::pitchHz(loop, all, 0.0), 140.0, 1.0);
    // A loop of nothing but rolls is heard by them.
    EXPECT_GT(KickTuner::pitchHz(loop, roll, 55.0), 62.0);
    EXPECT_EQ(KickTuner::pitchHz(loop, {}, 55.0), 0.0);
}

TEST(KickTuner, NearestRootOrFifth) {
    // F minor: F (43.65 Hz, 87.3 Hz) and C (65.4 Hz) are the targets.
    EXPECT_NEAR(KickTuner::semitonesToKey(43.65, "F minor"), 0.0, 0.01);
    EXPECT_NEAR(KickTuner::semitonesToKey(61.7, "F minor"), 1.0, 0.01);   // B1 up to C2
    EXPECT_NEAR(KickTuner::semitonesToKey(49.0, "F minor"), -2.0, 0.01);  // G1 down to F1
    EXPECT_EQ(KickTuner::semitonesToKey(50.0, "not a key"), 0.0);
    StereoBuffer hit(11025);
    for (size_t i = 0; i < hit.frames(); ++i)
        hit.left(i) = hit.right(i) = static_cast<float>(std::sin(2 * 3.14159265358979 * 55.0 * i / 44100.0));
    EXPECT_NEAR(KickTuner::pitchHz(hit), 55.0, 0.5);
}

TEST(RecipeParser, VoiceGroupsAndWordsAreChecked) {
    struct Case {
        const char* group;
        const char* loop;
        const char* error;  // empty: parses
    };
    const Case cases[] = {
        {"  voice slt shift=1.2\n", "    notes C4 . . .\n    words hey yeah\n", ""},
        {"  voice bob\n", "    notes C4 . . .\n", "voice slt|kal"},
        {"  voice slt shift=3\n", "    notes C4 . . .\n", "voice slt|kal"},
        {"  voice kal\n", "    notes C4 . . .\n    words hey!\n", "not a word flite can sing"},
        {"  instrument 0\n", "    notes C4 . . .\n    words hey\n", "words but no voice"},
        {"", "    notes C4 . . .\n", "no instrument or voice"},
    };
    for (const Case& c : cases) {
        std::string s = "pack p\ntitle P\ngenre Other\ntempo 120\nkey C major\n";
        for (const char* g : {"a", "b", "c", "d"}) {
            s += std::string("group ") + g + " \"" + g + "\" " + g + "\n  kit standard\n";
            for (int l = 0; l < 4; ++l) s += "  loop 1\n    kick x...\n";
        }
        s += std::string("group v \"V\" VX\n") + c.group;
        for (int l = 0; l < 4; ++l) s += std::string("  loop 1\n") + c.loop;
        const auto r = RecipeParser::parseText(s, "p.recipe");
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(r.ok) << c.group << c.loop << r.error;
        } else {
            EXPECT_FALSE(r.ok) << c.group << c.loop;
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
}

}  // namespace
}  // namespace vz::tools
