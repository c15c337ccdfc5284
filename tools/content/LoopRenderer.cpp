#include "content/LoopRenderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>

#include "content/Biquad.h"
#include "content/EffectChain.h"
#include "content/KickTuner.h"
#include "content/NoiseSource.h"
#include "content/Random.h"
#include "content/SpeechSynth.h"

namespace vz::tools {

namespace {

constexpr size_t MAX_TAIL_FRAMES = StereoBuffer::RATE * 8;
constexpr float AIR_DRIVE = 4.0f;
constexpr float AIR_GAIN = 2.5f;
// A loop's own kick tuning: measured and moved up to this many rounds, until this close, and by
// at most this much on top of the kit's tuning (a room colours a boom, it does not move it far).
constexpr int KICK_ROUNDS = 4;
constexpr double KICK_CLOSE_ENOUGH = 0.1;
constexpr double MAX_KICK_SHIFT = 2.0;

// Amplitude ratio, not power: -20 dB gives 0.1 and -6 dB about 0.5. Adding dB values before the
// call equals multiplying their gains.
float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

// Where a step of a line falls, in frames from the loop start (not yet wrapped).
class Grid {
public:
    // Nudge and humanize arrive in milliseconds and are kept in frames, so 10 ms becomes RATE /
    // 100. The generator is held by reference and must outlive the grid.
    Grid(const PackRecipe& pack, int stepsPerBar, float nudgeMs, float humanizeMs, Random& rng)
        : barFrames_(pack.barFrames()),
          stepsPerBar_(stepsPerBar),
          swing_(pack.swing),
          nudge_(nudgeMs * StereoBuffer::RATE / 1000.0),
          humanize_(humanizeMs * StereoBuffer::RATE / 1000.0),
          rng_(rng) {}

    double stepFrames() const { return static_cast<double>(barFrames_) / stepsPerBar_; }

    // With humanize on, each call draws from the shared generator, so asking twice for the same
    // step gives two different frames. The result can be negative when a nudge pulls the first
    // step early; callers must wrap or clamp it before using it as an index.
    double frame(double step) const {
        double s = step;
        // Swing delays the off-beat sixteenths.
        if (stepsPerBar_ % 16 == 0) {
            // Position counted in sixteenths. With 32 steps per bar, step 2 is sixteenth 1, an odd
            // one, and moves later by swing times two steps; step 1 is at 0.5, not a whole
            // sixteenth, and stays.
            const double pos16 = step * 16.0 / stepsPerBar_;
            const double whole = std::round(pos16);
            if (std::fabs(pos16 - whole) < 1e-9 && static_cast<long long>(whole) % 2 == 1)
                s += swing_ * stepsPerBar_ / 16.0;
        }
        double f = s * stepFrames() + nudge_;
        if (humanize_ > 0) f += rng_.bipolar() * humanize_;
        return f;
    }

private:
    int barFrames_;
    int stepsPerBar_;
    double swing_;
    double nudge_;
    double humanize_;
    Random& rng_;
};

// fmod keeps the sign of its first argument, so early frames need the second step: -100 in a loop
// of 1000 frames gives -100, then 900.
double wrap(double frame, double loopFrames) {
    double f = std::fmod(frame, loopFrames);
    if (f < 0) f += loopFrames;
    return f;
}

struct SampleHit {
    double frame;
    double chokeAt;  // frame where a later hat cuts it (or infinity)
    float gainL;
    float gainR;
};

// A singer's pitch: it glides into a note from the one before (a scoop from under it when the
// note repeats) and, held, takes on a light vibrato.
constexpr double GLIDE_MS = 70.0;
constexpr double MAX_GLIDE_CENTS = 150.0;
constexpr double SCOOP_CENTS = -60.0;
constexpr double VIBRATO_CENTS = 35.0;
constexpr double VIBRATO_HZ = 5.5;
constexpr double VIBRATO_FROM_MS = 90.0;  // it grows in over the next 150 ms
// Time effects (echoes, rooms) step back under each word's first consonant and come in after it:
// down to this much from 100 ms before the word to 40 ms into it, back over 120 ms.
constexpr float DUCK_FLOOR = 0.03f;

// One sung word from `start`, cut after `length` frames (the note's gate) with a short fade, or
// where the word itself ends; read faster or slower as its pitch moves `fromCents` away from the
// note to it.
void sing(StereoBuffer& out, const StereoBuffer& word, double start, double length, float gain,
          double fromCents) {
    const size_t at = static_cast<size_t>(std::lround(start));
    const size_t fade = StereoBuffer::RATE / 100;
    const size_t cut = static_cast<size_t>(std::max(0.0, length));
    const double rate = StereoBuffer::RATE;
    double pos = 0;
    for (size_t i = 0; i < cut + fade; ++i) {
        const size_t p0 = static_cast<size_t>(pos);
        if (p0 + 1 >= word.frames()) break;
        if (at + i >= out.frames()) out.resize(at + i + StereoBuffer::RATE / 10);
        const float frac = static_cast<float>(pos - static_cast<double>(p0));
        float g = gain;
        if (i >= cut) g *= 1.0f - static_cast<float>(i - cut) / static_cast<float>(fade);
        out.left(at + i) += (word.left(p0) + (word.left(p0 + 1) - word.left(p0)) * frac) * g;
        out.right(at + i) += (word.right(p0) + (word.right(p0 + 1) - word.right(p0)) * frac) * g;
        const double ms = static_cast<double>(i) * 1000.0 / rate;
        const double glide =
            ms < GLIDE_MS ? fromCents * 0.5 * (1.0 + std::cos(std::numbers::pi * ms / GLIDE_MS)) : 0.0;
        const double grow = std::clamp((ms - VIBRATO_FROM_MS) / 150.0, 0.0, 1.0);
        const double vibrato =
            VIBRATO_CENTS * grow * std::sin(2.0 * std::numbers::pi * VIBRATO_HZ * ms / 1000.0);
        pos += std::pow(2.0, (glide + vibrato) / 1200.0);
    }
}

// The air a small speaker loses first: the voice's upper band driven into a soft saturation,
// whose new partials above 5 kHz are mixed back in. The synthesised voices stop near 5.4 kHz.
void addAir(StereoBuffer& voice) {
    Biquad in1(Biquad::Kind::HighPass, 0.707), in2(Biquad::Kind::HighPass, 0.707);
    Biquad out1(Biquad::Kind::HighPass, 0.707), out2(Biquad::Kind::HighPass, 0.707);
    in1.setCutoff(2500.0);
    in2.setCutoff(2500.0);
    out1.setCutoff(5000.0);
    out2.setCutoff(5000.0);
    StereoBuffer band = voice;
    for (size_t i = 0; i < band.frames(); ++i) {
        in1.process(band.left(i), band.right(i));
        in2.process(band.left(i), band.right(i));
    }
    const float peak = band.peak();
    if (peak <= 0) return;
    // Driven from the band's own peak, so every voice gets the same amount of new partials.
    const float drive = AIR_DRIVE / peak;
    for (size_t i = 0; i < band.frames(); ++i) {
        float l = std::tanh(band.left(i) * drive) / drive;
        float r = std::tanh(band.right(i) * drive) / drive;
        out1.process(l, r);
        out2.process(l, r);
        voice.left(i) += l * AIR_GAIN;
        voice.right(i) += r * AIR_GAIN;
    }
}

bool timeEffect(const EffectSpec& e) { return e.name == "delay" || e.name == "space"; }

}  // namespace

double LoopRenderer::kickSemitones(const PackRecipe& pack, const DrumLine& line, const DrumKit::Voice& voice,
                                   double* hz) {
    const std::string name = line.kit + ":" + line.voice + "#" + std::to_string(line.tune);
    return KickTuner::tuneFor(
        name, pack.key,
        [&](double tune) {
            const StereoBuffer* one =
                voice.sampled ? kits_.sample(voice, line.tune + tune) : soundFontHit(voice, tune);
            return one != nullptr ? *one : StereoBuffer();
        },
        hz);
}

// The callback does not use `tune`: the synth plays the plain note and the shift is left to
// kits_.rendered. Full velocity matters because render applies each hit's own velocity as a gain
// afterwards.
const StereoBuffer* LoopRenderer::soundFontHit(const DrumKit::Voice& voice, double tune) {
    return kits_.rendered(voice, tune, [&] {
        SoundFontSynth::Channel c;
        c.bank = voice.bank;
        c.program = voice.preset;
        c.drums = true;
        return synth_.render({c}, {{0.0, true, 0, voice.note, 127}, {4410.0, false, 0, voice.note, 0}},
                             StereoBuffer::RATE / 2, StereoBuffer::RATE);
    });
}

LoopRenderer::Result LoopRenderer::render(const PackRecipe& pack, const GroupRecipe& group,
                                          size_t loopIndex) {
    const LoopRecipe& loop = group.loops.at(loopIndex);
    bool kicks = false;
    for (const DrumLine& line : loop.drums) kicks = kicks || KickTuner::isKick(line.voice);
    // The shift that came closest: where a kick's body glides, what is measured of it may not
    // follow the shift exactly.
    double shift = 0, bestShift = 0, bestHz = 0, bestOff = INFINITY;
    for (int round = 0; kicks && round < KICK_ROUNDS; ++round) {
        Result alone = renderWith(pack, group, loopIndex, shift, true);
        if (!alone.ok) return alone;
        const double hz = KickTuner::pitchHz(alone.audio, alone.kickOnsets, alone.kickVoiceHz);
        const double off = KickTuner::semitonesToKey(hz, pack.key);
        if (std::fabs(off) < bestOff) {
            bestOff = std::fabs(off);
            bestShift = shift;
            bestHz = hz;
        }
        if (std::fabs(off) < KICK_CLOSE_ENOUGH) break;
        shift = std::clamp(shift + off, -MAX_KICK_SHIFT, MAX_KICK_SHIFT);
    }
    Result result = renderWith(pack, group, loopIndex, bestShift, false);
    result.kickTuneSemitones = bestShift;
    result.kickHz = bestHz;
    return result;
}

LoopRenderer::Result LoopRenderer::renderWith(const PackRecipe& pack, const GroupRecipe& group,
                                              size_t loopIndex, double kickShift, bool kicksOnly) {
    Result result;
    const LoopRecipe& loop = group.loops.at(loopIndex);
    const size_t barFrames = static_cast<size_t>(pack.barFrames());
    const size_t loopFrames = barFrames * static_cast<size_t>(loop.bars);
    const double loopF = static_cast<double>(loopFrames);
    Random rng(Random::hash(pack.packName + "/" + group.key + "/" + std::to_string(loopIndex)));
    const float reverb = loop.reverb >= 0 ? loop.reverb : group.reverb;
    const float chorus = loop.chorus >= 0 ? loop.chorus : group.chorus;
    const float humanize = group.humanizeMs;
    // Drum loops end at silence (LoopFinisher fades their last milliseconds), so nothing of theirs
    // rings over the seam: hits played early at the start stay at the start instead of wrapping to
    // the end, where the fade would swallow them, and tails past the end are cut, not folded.
    const bool rhythm = group.isRhythm();
    auto place = [&](double frame) { return rhythm && frame < 0 ? 0.0 : wrap(frame, loopF); };

    // Soundfont channels: the melodic layers first, then one drum channel per soundfont kit.
    std::vector<SoundFontSynth::Channel> channels;
    std::vector<SoundFontSynth::Event> events;
    const auto& layers = loop.instruments.empty() ? group.instruments : loop.instruments;
    std::vector<int> layerChannels;
    // A voice group sings the notes of every loop that names no instrument of its own.
    const bool sung = loop.instruments.empty() && !group.speechVoice.empty();
    if (!loop.notes.empty() && !sung) {
        for (const InstrumentLayer& layer : layers) {
            if (channels.size() == 9) channels.push_back({});  // keep MIDI channel 10 for drums
            layerChannels.push_back(static_cast<int>(channels.size()));
            SoundFontSynth::Channel c;
            c.bank = layer.bank;
            c.program = layer.program;
            c.gainDb = layer.gainDb;
            c.reverb = reverb;
            c.chorus = chorus;
            channels.push_back(c);
        }
    }
    StereoBuffer samples;
    StereoBuffer sungVoice;
    const std::vector<std::string>& words = loop.words.empty() ? group.words : loop.words;
    size_t wordIndex = 0;
    for (const NoteLine& line : loop.notes) {
        // The note sung before each (round the loop: the first comes from the last).
        int previous = line.notes.empty() ? 0 : line.notes.back().key;
        Grid grid(pack, line.stepsPerBar, line.nudgeMs, humanize, rng);
        for (const NoteEvent& note : line.notes) {
            const double start = wrap(grid.frame(note.start), loopF);
            const double length =
                std::max(grid.stepFrames() * 0.25, note.length * grid.stepFrames() * line.gate);
            int velocity = note.velocity;
            if (humanize > 0) velocity = std::clamp(velocity + static_cast<int>(rng.bipolar() * 5), 1, 127);
            if (kicksOnly) continue;
            if (sung) {
                const std::string& word =
                    words.empty() ? std::string("yeah") : words[wordIndex++ % words.size()];
                const double hz = 440.0 * std::pow(2.0, (note.key - 69) / 12.0);
                std::string error;
                const StereoBuffer* said =
                    SpeechSynth::say(group.speechVoice, word, hz, group.formantShift, error);
                if (said == nullptr) {
                    result.error = "line " + std::to_string(line.line) + ": " + error;
                    return result;
                }
                const double from = previous == note.key ? SCOOP_CENTS
                                                         : std::clamp((previous - note.key) * 100.0,
                                                                      -MAX_GLIDE_CENTS, MAX_GLIDE_CENTS);
                previous = note.key;
                sing(sungVoice, *said, start, length, std::pow(static_cast<float>(velocity) / 127.0f, 1.6f),
                     from);
                result.sung.push_back(
                    {static_cast<size_t>(std::lround(start)), static_cast<size_t>(length), note.key, word});
                continue;
            }
            for (size_t l = 0; l < layers.size(); ++l) {
                const int key = std::clamp(note.key + layers[l].transpose, 0, 127);
                events.push_back({start, true, layerChannels[l], key, velocity});
                events.push_back({start + length, false, layerChannels[l], key, 0});
            }
        }
    }

    std::map<std::string, int> kitChannels;
    for (const DrumLine& line : loop.drums) {
        const DrumKit::Voice voice = kits_.voice(line.kit, line.voice);
        Grid grid(pack, line.stepsPerBar, line.nudgeMs, humanize, rng);
        auto hitFrames = [&](const DrumHit& h, std::vector<std::pair<double, int>>& out) {
            for (int r = 0; r < h.repeats; ++r) {
                int velocity = h.velocity - (h.repeats > 1 && r > 0 ? 12 : 0);
                if (humanize > 0) velocity += static_cast<int>(rng.bipolar() * 6);
                out.emplace_back(grid.frame(h.step + static_cast<double>(r) / h.repeats),
                                 std::clamp(velocity, 1, 127));
            }
        };
        std::vector<std::pair<double, int>> hits;
        for (const DrumHit& h : line.hits) hitFrames(h, hits);
        const bool kick = KickTuner::isKick(line.voice);
        double voiceHz = 0;
        const double kickTune = kick ? kickSemitones(pack, line, voice, &voiceHz) + kickShift : 0.0;
        if (kick && result.kickVoiceHz == 0) result.kickVoiceHz = voiceHz;
        if (kicksOnly && !kick) continue;
        if (!voice.sampled && !kick) {
            auto [it, added] = kitChannels.emplace(line.kit, static_cast<int>(channels.size()));
            if (added) {
                SoundFontSynth::Channel c;
                c.bank = voice.bank;
                c.program = voice.preset;
                c.drums = true;
                c.reverb = reverb;
                c.chorus = chorus;
                channels.push_back(c);
            }
            // Fluidsynth drum channels take a pan per note only through the kit; gain goes into velocity.
            const float vscale = dbToGain(line.gainDb);
            for (auto [frame, velocity] : hits) {
                const int v = std::clamp(static_cast<int>(std::lround(velocity * std::sqrt(vscale))), 1, 127);
                const double at = place(frame);
                events.push_back({at, true, it->second, voice.note, v});
                events.push_back({at + grid.stepFrames() * 0.5, false, it->second, voice.note, 0});
            }
            continue;
        }
        // Kicks of soundfont kits are rendered once and resampled like a sampled one-shot: a pitch
        // wheel does not move a kick's body by the same amount.
        const StereoBuffer* one =
            voice.sampled ? kits_.sample(voice, line.tune + kickTune) : soundFontHit(voice, kickTune);
        if (one == nullptr) {
            result.error = "line " + std::to_string(line.line) + ": sample of " + line.kit + ":" +
                           line.voice + " is unreadable";
            return result;
        }
        // Hats that cut this voice short, found circularly (a hat at the start cuts the last open hat).
        std::vector<double> chokers;
        for (const DrumLine& other : loop.drums) {
            if (other.kit != line.kit || !DrumKit::chokes(line.voice, other.voice)) continue;
            Grid og(pack, other.stepsPerBar, other.nudgeMs, 0.0f, rng);
            for (const DrumHit& h : other.hits) {
                const double f = wrap(og.frame(h.step), loopF);
                chokers.push_back(f);
                chokers.push_back(f + loopF);
            }
        }
        std::sort(chokers.begin(), chokers.end());
        const double panAngle = (line.pan + 1.0) * std::numbers::pi / 4.0;
        const float gl = static_cast<float>(std::cos(panAngle) * std::numbers::sqrt2);
        const float gr = static_cast<float>(std::sin(panAngle) * std::numbers::sqrt2);
        for (auto [frame, velocity] : hits) {
            const double at = place(frame);
            if (kick) result.kickOnsets.push_back(static_cast<size_t>(std::lround(at)));
            const float vg = std::pow(static_cast<float>(velocity) / 127.0f, 1.6f) * dbToGain(line.gainDb);
            const auto next = std::upper_bound(chokers.begin(), chokers.end(), at + 1.0);
            const double chokeAt = next == chokers.end() ? 1e18 : *next;
            const size_t start = static_cast<size_t>(std::lround(at));
            const size_t fade = StereoBuffer::RATE / 200;
            const size_t total = one->frames();
            if (start + total > samples.frames()) samples.resize(start + total);
            for (size_t i = 0; i < total; ++i) {
                const double f = static_cast<double>(start + i);
                float g = vg;
                if (f >= chokeAt) {
                    const double into = f - chokeAt;
                    if (into >= fade) break;
                    g *= static_cast<float>(1.0 - into / fade);
                }
                samples.left(start + i) += one->left(i) * g * gl;
                samples.right(start + i) += one->right(i) * g * gr;
            }
        }
    }

    StereoBuffer mix;
    if (!events.empty()) {
        mix = synth_.render(channels, std::move(events), loopFrames, rhythm ? 0 : MAX_TAIL_FRAMES);
        if (mix.empty()) {
            result.error = "soundfont: " + synth_.error();
            return result;
        }
    }
    mix.resize(std::max(mix.frames(), loopFrames));
    if (!sungVoice.empty()) {
        addAir(sungVoice);
        samples.mixIn(sungVoice, 0);
    }
    mix.mixIn(samples, 0);
    for (size_t s = 0; s < loop.sources.size() && !kicksOnly; ++s) {
        const SourceSpec& src = loop.sources[s];
        const StereoBuffer gen =
            NoiseSource::render(src.kind, loopFrames, src.amount, rng.next() ^ static_cast<uint64_t>(s));
        mix.mixIn(gen, 0, dbToGain(src.gainDb));
    }
    if (rhythm)
        mix.resize(loopFrames);
    else
        mix.foldTail(loopFrames);

    std::vector<EffectSpec> effects = group.effects;
    effects.insert(effects.end(), loop.effects.begin(), loop.effects.end());
    std::string error;
    if (!result.sung.empty()) {
        result.dryVoice = mix;
        for (const EffectSpec& e : effects) result.reversed = result.reversed != (e.name == "reverse");
    }
    const bool duck =
        !result.sung.empty() && !result.reversed && std::any_of(effects.begin(), effects.end(), timeEffect);
    StereoBuffer direct;
    if (duck) {
        std::vector<EffectSpec> others;
        std::copy_if(effects.begin(), effects.end(), std::back_inserter(others),
                     [](const EffectSpec& e) { return !timeEffect(e); });
        direct = mix;
        if (!EffectChain::apply(direct, others, barFrames, error)) {
            result.error = error;
            return result;
        }
    }
    if (!EffectChain::apply(mix, effects, barFrames, error)) {
        result.error = error;
        return result;
    }
    if (duck) {
        // What the echoes and the room add, stepped back under each word's start.
        std::vector<float> g(mix.frames(), 1.0f);
        const double ms = StereoBuffer::RATE / 1000.0;
        const long n = static_cast<long>(mix.frames());
        for (const Result::Sung& w : result.sung) {
            for (long k = static_cast<long>(-120 * ms); k < static_cast<long>(160 * ms); ++k) {
                const double t = static_cast<double>(k) / ms;  // ms from the word's start
                double v = 1.0;
                if (t < -100)
                    v = 1.0 - (1.0 - DUCK_FLOOR) * (t + 120) / 20.0;
                else if (t < 40)
                    v = DUCK_FLOOR;
                else
                    v = DUCK_FLOOR + (1.0 - DUCK_FLOOR) * (t - 40) / 120.0;
                const size_t i = static_cast<size_t>(((static_cast<long>(w.at) + k) % n + n) % n);
                g[i] = std::min(g[i], static_cast<float>(v));
            }
        }
        for (size_t i = 0; i < mix.frames(); ++i) {
            mix.left(i) = direct.left(i) + (mix.left(i) - direct.left(i)) * g[i];
            mix.right(i) = direct.right(i) + (mix.right(i) - direct.right(i)) * g[i];
        }
    }
    mix.scale(dbToGain(group.gainDb + loop.gainDb));
    result.audio = std::move(mix);
    result.ok = true;
    return result;
}

}  // namespace vz::tools
