#include "content/SoundFontSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "content/StereoImage.h"
#include "platform/core/Log.h"

#if defined(__SANITIZE_THREAD__)
// Fluidsynth loads soundfont samples on OpenMP threads; libgomp synchronises them in ways
// ThreadSanitizer cannot see (it is not instrumented), so the heap reuse between its threads reads
// as races. Nothing of ours runs on those threads.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libgomp.so.1\n"; }
#endif

namespace vz::tools {

namespace {

void quietLog(int level, const char* message, void*) {
    if (level <= FLUID_ERR) vz::platform::Log::error(std::string("fluidsynth: ") + message);
}

void installLogOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, quietLog, nullptr);
    });
}

int toCc(float v) { return std::clamp(static_cast<int>(std::lround(v * 127.0f)), 0, 127); }

}  // namespace

SoundFontSynth::SoundFontSynth(const std::string& soundFontPath) {
    installLogOnce();
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", StereoBuffer::RATE);
    fluid_settings_setint(settings_, "synth.polyphony", 256);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    // Every MIDI channel to a stereo pair of its own, so each preset's image can be set right
    // before the channels are summed (reverb and chorus stay one shared pair).
    fluid_settings_setint(settings_, "synth.audio-channels", 16);
    fluid_settings_setint(settings_, "synth.audio-groups", 16);
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    fluid_settings_setint(settings_, "synth.reverb.active", 1);
    fluid_settings_setint(settings_, "synth.chorus.active", 1);
    fluid_settings_setnum(settings_, "synth.reverb.room-size", 0.62);
    fluid_settings_setnum(settings_, "synth.reverb.damp", 0.35);
    fluid_settings_setnum(settings_, "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings_, "synth.reverb.level", 0.8);
    // This synth only holds the soundfont; every render runs on a fresh synth that borrows it.
    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr) {
        error_ = "cannot create a synth";
        return;
    }
    fontId_ = fluid_synth_sfload(synth_, soundFontPath.c_str(), 0);
    if (fontId_ < 0) error_ = "cannot load soundfont " + soundFontPath;
}

SoundFontSynth::~SoundFontSynth() {
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
}

StereoBuffer SoundFontSynth::render(const std::vector<Channel>& channels, std::vector<Event> events,
                                    size_t minFrames, size_t maxTailFrames) {
    StereoBuffer out;
    if (!ok()) return out;
    if (channels.size() > 16) {
        error_ = "more than 16 channels";
        return out;
    }
    // A reset synth still carries traces of what it played before (voice filters, effect lines), so
    // each render gets a new one: the same recipe then always gives the same samples, whichever
    // loop this thread rendered before. Creating one and lending it the soundfont takes a few ms.
    fluid_sfont_t* font = fluid_synth_get_sfont_by_id(synth_, fontId_);
    std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> fresh(new_fluid_synth(settings_),
                                                                   delete_fluid_synth);
    if (!fresh || font == nullptr) {
        error_ = "cannot create a synth";
        return out;
    }
    fluid_synth_t* synth = fresh.get();
    const int fontId = fluid_synth_add_sfont(synth, font);
    struct Lend {
        fluid_synth_t* synth;
        fluid_sfont_t* font;
        ~Lend() { fluid_synth_remove_sfont(synth, font); }  // before the fresh synth is deleted
    } lend{synth, font};
    if (fontId < 0) {
        error_ = "cannot lend the soundfont";
        return out;
    }
    float loudest = -1000.0f;
    for (const Channel& c : channels) loudest = std::max(loudest, c.gainDb);
    for (size_t i = 0; i < channels.size(); ++i) {
        const Channel& c = channels[i];
        const int ch = static_cast<int>(i);
        fluid_synth_set_channel_type(synth, ch, c.drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        if (fluid_synth_program_select(synth, ch, fontId, c.bank, c.program) != FLUID_OK) {
            error_ = "no preset " + std::to_string(c.bank) + ":" + std::to_string(c.program);
            return out;
        }
        // The soundfont's CC7 curve is 40·log10(v/127) dB.
        const float rel = c.gainDb - loudest;
        fluid_synth_cc(synth, ch, 7,
                       std::clamp(static_cast<int>(std::lround(127.0 * std::pow(10.0, rel / 40.0))), 0, 127));
        fluid_synth_cc(synth, ch, 11, 127);
        fluid_synth_cc(synth, ch, 10, std::clamp(static_cast<int>(std::lround(64 + c.pan * 63)), 0, 127));
        fluid_synth_cc(synth, ch, 91, toCc(c.reverb));
        fluid_synth_cc(synth, ch, 93, toCc(c.chorus));
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        const long long fa = std::llround(a.frame), fb = std::llround(b.frame);
        if (fa != fb) return fa < fb;
        return !a.on && b.on;  // a release and a new strike on the same frame: release first
    });
    size_t pos = 0;
    // Every MIDI channel's dry sound on a stereo pair of its own.
    const size_t pairs = std::max<size_t>(1, channels.size());
    std::vector<std::vector<float>> planes(pairs * 2);
    std::vector<std::vector<float>> effects(4);  // reverb left, right; chorus left, right
    float quietCheck = 0.0f;                     // loudest dry sample of the last block rendered
    // Fluidsynth works in blocks of 64 frames and keeps a partly used block between calls; whole
    // blocks only, so no render starts in the middle of the previous one's last block.
    const size_t synthBlock = 64;
    auto renderTo = [&](size_t target) {
        target = (target + synthBlock - 1) / synthBlock * synthBlock;
        if (target <= pos) return;
        out.resize(target);  // silent until the channels are summed at the end
        const size_t n = target - pos;
        std::vector<float*> dry(pairs * 2);
        for (size_t k = 0; k < pairs * 2; ++k) {
            planes[k].resize(target, 0.0f);
            dry[k] = planes[k].data() + pos;
        }
        float* fx[4];
        for (size_t k = 0; k < 4; ++k) {
            effects[k].resize(target, 0.0f);
            fx[k] = effects[k].data() + pos;
        }
        fluid_synth_process(synth, static_cast<int>(n), 4, fx, static_cast<int>(pairs * 2), dry.data());
        quietCheck = 0.0f;
        for (size_t k = 0; k < pairs * 2; ++k) {
            for (size_t i = 0; i < n; ++i) quietCheck = std::max(quietCheck, std::fabs(dry[k][i]));
        }
        for (float* k : fx) {
            for (size_t i = 0; i < n; ++i) quietCheck = std::max(quietCheck, std::fabs(k[i]));
        }
        pos = target;
    };
    for (const Event& e : events) {
        const size_t f = static_cast<size_t>(std::max(0LL, std::llround(e.frame)));
        renderTo(f);
        if (e.on)
            fluid_synth_noteon(synth, e.channel, e.key, std::clamp(e.velocity, 1, 127));
        else
            fluid_synth_noteoff(synth, e.channel, e.key);
    }
    renderTo(minFrames);
    // Tail: until four blocks in a row stay under -90 dBFS.
    const size_t blockFrames = 1024;
    const size_t limit = pos + maxTailFrames;
    int quiet = 0;
    while (pos < limit && quiet < 4) {
        const size_t start = pos;
        renderTo(std::min(limit, pos + blockFrames));
        float p = quietCheck;
        for (size_t i = start * 2; i < pos * 2; ++i) p = std::max(p, std::fabs(out.data()[i]));
        quiet = p < 3.2e-5f ? quiet + 1 : 0;
    }
    // Each preset's sound set right for one speaker before it joins the others: some presets'
    // stereo samples are in opposite phase in some key ranges (they vanish from a mono sum) or
    // wider than a mono sum keeps. Melodic channels only; kits pan their voices on purpose.
    // The reverb and the chorus likewise (the chorus turns the phase of one side).
    for (size_t c = 0; c < pairs + 2; ++c) {
        const std::vector<float>& l = c < pairs ? planes[c * 2] : effects[(c - pairs) * 2];
        const std::vector<float>& r = c < pairs ? planes[c * 2 + 1] : effects[(c - pairs) * 2 + 1];
        StereoBuffer dry(pos);
        for (size_t i = 0; i < pos; ++i) {
            dry.left(i) = l[i];
            dry.right(i) = r[i];
        }
        if (c >= channels.size() || !channels[c].drums) StereoImage::makeMonoSafe(dry, PRESET_MONO_LOSS_DB);
        for (size_t i = 0; i < pos; ++i) {
            out.left(i) += dry.left(i);
            out.right(i) += dry.right(i);
        }
    }
    // Give back the level taken off when the loudest channel was put at full volume.
    if (loudest != 0.0f) out.scale(static_cast<float>(std::pow(10.0, loudest / 20.0)));
    return out;
}

}  // namespace vz::tools
