#include "content/DrumKit.h"

#include <samplerate.h>

#include <cmath>
#include <cstdio>

#include "content/AudioFile.h"
#include "content/Biquad.h"
#include "platform/core/Log.h"

namespace vz::tools {

namespace {

constexpr double CYMBAL_LOW_CUT_HZ = 200.0;

// General MIDI percussion keys.
const std::map<std::string, int>& gmNotes() {
    static const std::map<std::string, int> m = {
        {"kick", 36},    {"kick2", 35},     {"rim", 37},          {"snare", 38},     {"clap", 39},
        {"snare2", 40},  {"tomfloor", 41},  {"hat", 42},          {"tomlo", 45},     {"hatpedal", 44},
        {"openhat", 46}, {"tommid", 47},    {"tomhi", 50},        {"crash", 49},     {"ride", 51},
        {"china", 52},   {"ridebell", 53},  {"tamb", 54},         {"splash", 55},    {"cowbell", 56},
        {"crash2", 57},  {"bongohi", 60},   {"bongolo", 61},      {"congamute", 62}, {"congahi", 63},
        {"congalo", 64}, {"timbalehi", 65}, {"timbalelo", 66},    {"agogohi", 67},   {"agogolo", 68},
        {"cabasa", 69},  {"shaker", 70},    {"guiro", 73},        {"clave", 75},     {"woodhi", 76},
        {"woodlo", 77},  {"triangle", 81},  {"trianglemute", 80},
    };
    return m;
}

// Preset numbers, used with the bank 128 that a Voice starts with.
const std::map<std::string, int>& gmKits() {
    static const std::map<std::string, int> m = {
        {"standard", 0}, {"room", 8},  {"power", 16}, {"electronic", 24},
        {"808", 25},     {"jazz", 32}, {"brush", 40}, {"orchestra", 48},
    };
    return m;
}

// The folder is relative to the kits root, and `files` maps a voice name to its one-shot there.
struct SampledKit {
    const char* folder;
    std::map<std::string, std::string> files;
};

const std::map<std::string, SampledKit>& sampledKits() {
    static const std::map<std::string, SampledKit> m = {
        {"rumpf",
         {"rumpf_kit_z01_h2",
          {{"kick", "beats_06-38.flac"},
           {"kick2", "beats_06-46.flac"},
           {"kick3", "beats_07-18.flac"},
           {"kick4", "beats_07-20.flac"},
           {"rim", "beats_09-12.flac"},
           {"snare", "beats_01-21.flac"},
           {"clap", "beats_01-26.flac"},
           {"snare2", "beats_06-25.flac"},
           {"hat", "beats_09-10.flac"},
           {"hatpedal", "beats_06-28.flac"},
           {"openhat", "beats_08-31.flac"},
           {"tomlo", "beats_08-17.flac"},
           {"tommid", "beats_08-18.flac"},
           {"tomhi", "beats_08-19.flac"},
           {"crash", "beats_06-43.flac"},
           {"ride", "beats_08-20.flac"},
           {"ride2", "beats_06-30.flac"},
           {"ridebell", "beats_06-40.flac"},
           {"cowbell", "beats_08-32.flac"}}}},
        {"audiophob",
         {"Audiophob",
          {{"kick", "86335__zgump__tom-0105.wav"},
           {"rim", "16336__sstokes__ss-ht-crunchtime.wav"},
           {"snare", "25671__walter-odington__garage-city-snare-snappy.wav"},
           {"snare2", "124382__cubix__8bit-snare.wav"},
           {"clap", "29800__stomachache__3.wav"},
           {"tomlo", "99930__menegass__noise-tom0.wav"},
           {"tommid", "99931__menegass__noise-tom1.wav"},
           {"tomhi", "101450__menegass__tomh.wav"},
           {"hat", "116973__cbeeching__hat-light.wav"},
           {"shaker", "156272__dayvonjersen__fxshake5.wav"},
           {"openhat", "104227__minorr__hhat-paiste-302-14-open-p.wav"},
           {"cowbell", "122557__anillogic__trimo-c3.wav"},
           {"ride", "15590__lewis__sabmute.wav"},
           {"crash", "124101__connersaw8__crash.wav"}}}},
    };
    return m;
}

// Played faster or slower, as a sampler does: `semitones` up shortens the sound.
StereoBuffer repitch(const StereoBuffer& in, double semitones) {
    // Twelve semitones up give a ratio of 0.5, so 44100 frames become about 22050. The 16 spare
    // frames leave room for rounding, and the resize below drops those not filled.
    const double ratio = std::pow(2.0, -semitones / 12.0);
    const long outFrames = static_cast<long>(static_cast<double>(in.frames()) * ratio) + 16;
    StereoBuffer out(static_cast<size_t>(outFrames));
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.frames());
    data.data_out = out.data();
    data.output_frames = outFrames;
    data.src_ratio = ratio;
    // If the resampler fails, the hit is kept at its old pitch rather than lost.
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2) != 0) return in;
    out.resize(static_cast<size_t>(data.output_frames_gen));
    return out;
}

}  // namespace

bool DrumKit::knowsKit(const std::string& kit) { return gmKits().count(kit) || sampledKits().count(kit); }

bool DrumKit::knowsVoice(const std::string& kit, const std::string& voice) {
    // The soundfont kits share one voice table, while a sampled kit has just the voices it lists:
    // "china" is known in "jazz" but not in "rumpf".
    if (gmKits().count(kit)) return gmNotes().count(voice) > 0;
    const auto it = sampledKits().find(kit);
    return it != sampledKits().end() && it->second.files.count(voice) > 0;
}

bool DrumKit::isVoiceName(const std::string& voice) {
    if (gmNotes().count(voice)) return true;
    // The sampled kits are searched too, since "kick3", "kick4" and "ride2" are not in the General
    // MIDI table.
    for (const auto& [name, kit] : sampledKits()) {
        if (kit.files.count(voice)) return true;
    }
    return false;
}

bool DrumKit::chokes(const std::string& voice, const std::string& by) {
    return voice == "openhat" && (by == "hat" || by == "hatpedal");
}

DrumKit::DrumKit(std::filesystem::path kitsRoot) : root_(std::move(kitsRoot)) {}

DrumKit::Voice DrumKit::voice(const std::string& kit, const std::string& voice) const {
    Voice v;
    const auto gm = gmKits().find(kit);
    if (gm != gmKits().end()) {
        v.preset = gm->second;
        v.note = gmNotes().at(voice);
        return v;
    }
    const SampledKit& sk = sampledKits().at(kit);
    v.sampled = true;
    v.folder = sk.folder;
    v.file = sk.files.at(voice);
    for (const char* c : {"hat", "ride", "crash", "china", "splash"})
        v.cymbal = v.cymbal || voice.find(c) != std::string::npos;
    return v;
}

const StereoBuffer* DrumKit::sample(const Voice& v, double tune) {
    // Kept by the cent: a tune is rounded to it, so whichever tune of a cent comes first on a
    // thread, the same samples come out.
    tune = std::round(tune * 100.0) / 100.0;
    const std::string file = v.folder + "/" + v.file;
    char cents[24];
    std::snprintf(cents, sizeof cents, "#%.0f", tune * 100.0);
    const std::string key = file + cents + (v.cymbal ? "/hp" : "");
    if (auto it = cache_.find(key); it != cache_.end()) return &it->second;
    if (failed_.count(file)) return nullptr;
    StereoBuffer buf;
    std::string error;
    if (!AudioFile::read(root_ / v.folder / v.file, buf, error)) {
        vz::platform::Log::error("drum sample " + file + ": " + error);
        failed_[file] = true;
        return nullptr;
    }
    if (std::fabs(tune) >= 0.005) buf = repitch(buf, tune);
    if (v.cymbal) {
        // Some recorded cymbals carry the stand's rumble and the room's boom: under a kick it
        // muddies the low end and pulls the boom off its note.
        Biquad lowCut(Biquad::Kind::HighPass, 0.707);
        lowCut.setCutoff(CYMBAL_LOW_CUT_HZ);
        for (size_t i = 0; i < buf.frames(); ++i) lowCut.process(buf.left(i), buf.right(i));
    }
    // A one-shot that starts on a non-zero sample would click wherever it is placed.
    buf.fadeIn(16);
    buf.fadeOut(std::min<size_t>(buf.frames() / 4, 441));
    return &cache_.emplace(key, std::move(buf)).first->second;
}

const StereoBuffer* DrumKit::rendered(const Voice& v, double tune,
                                      const std::function<StereoBuffer()>& render) {
    tune = std::round(tune * 100.0) / 100.0;
    const std::string base =
        "sf:" + std::to_string(v.bank) + ":" + std::to_string(v.preset) + ":" + std::to_string(v.note);
    char cents[24];
    std::snprintf(cents, sizeof cents, "#%.0f", tune * 100.0);
    if (auto it = cache_.find(base + cents); it != cache_.end()) return &it->second;
    auto plain = cache_.find(base + "#0");
    if (plain == cache_.end()) {
        StereoBuffer hit = render();
        if (hit.empty()) return nullptr;
        hit.fadeOut(std::min<size_t>(hit.frames() / 4, 441));
        plain = cache_.emplace(base + "#0", std::move(hit)).first;
    }
    if (std::string(cents) == "#0") return &plain->second;
    StereoBuffer tuned = repitch(plain->second, tune);
    tuned.fadeOut(std::min<size_t>(tuned.frames() / 4, 441));
    return &cache_.emplace(base + cents, std::move(tuned)).first->second;
}

}  // namespace vz::tools
