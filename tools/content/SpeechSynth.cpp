#include "content/SpeechSynth.h"

#include <flite/flite.h>
#include <samplerate.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "content/Random.h"

extern "C" {
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
}

namespace vz::tools {

namespace {

std::mutex& fliteMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::unique_ptr<StereoBuffer>>& cache() {
    static std::map<std::string, std::unique_ptr<StereoBuffer>> c;
    return c;
}

cst_voice* fliteVoice(const std::string& name) {
    static std::map<std::string, cst_voice*> voices;
    static bool initialised = false;
    if (!initialised) {
        flite_init();
        initialised = true;
    }
    auto it = voices.find(name);
    if (it != voices.end()) return it->second;
    cst_voice* v = nullptr;
    if (name == "slt")
        v = register_cmu_us_slt(nullptr);
    else if (name == "kal")
        v = register_cmu_us_kal16(nullptr);
    voices[name] = v;
    return v;
}

// First and last sample louder than -40 dB below the word's peak, with a few ms kept around them.
void trimSilence(std::vector<float>& s, int rate) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    const float floor = peak * 0.01f;
    size_t first = 0;
    while (first < s.size() && std::fabs(s[first]) < floor) ++first;
    size_t last = s.size();
    while (last > first && std::fabs(s[last - 1]) < floor) --last;
    const size_t keep = static_cast<size_t>(rate / 500);  // 2 ms
    first = first > keep ? first - keep : 0;
    last = std::min(s.size(), last + keep * 4);
    s = std::vector<float>(s.begin() + static_cast<long>(first), s.begin() + static_cast<long>(last));
}

}  // namespace

const std::vector<std::string>& SpeechSynth::voiceNames() {
    // Voices that follow the pitch they are given (rms, for one, keeps its own and cannot sing).
    static const std::vector<std::string> names{"slt", "kal"};
    return names;
}

bool SpeechSynth::knowsVoice(const std::string& voice) {
    const auto& n = voiceNames();
    return std::find(n.begin(), n.end(), voice) != n.end();
}

bool SpeechSynth::validWord(const std::string& word) {
    if (word.empty() || word.size() > 24) return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '\''; });
}

const StereoBuffer* SpeechSynth::say(const std::string& voice, const std::string& word, double pitchHz,
                                     float formantShift, std::string& error) {
    if (!knowsVoice(voice) || !validWord(word) || !(pitchHz > 20 && pitchHz < 2000) ||
        !(formantShift >= 0.5f && formantShift <= 2.0f)) {
        error = "cannot say '" + word + "' with voice '" + voice + "'";
        return nullptr;
    }
    char key[160];
    std::snprintf(key, sizeof key, "%s/%s/%.3f/%.3f", voice.c_str(), word.c_str(), pitchHz,
                  static_cast<double>(formantShift));
    std::lock_guard<std::mutex> lock(fliteMutex());
    auto& c = cache();
    if (auto it = c.find(key); it != c.end()) return it->second.get();
    cst_voice* v = fliteVoice(voice);
    if (v == nullptr) {
        error = "flite has no voice '" + voice + "'";
        return nullptr;
    }
    // Said at pitch / shift, then played `shift` times faster: the pitch lands on the note and the
    // formants move by the shift. A zero deviation keeps the pitch flat on the note.
    feat_set_float(v->features, "int_f0_target_mean", static_cast<float>(pitchHz / formantShift));
    feat_set_float(v->features, "int_f0_target_stddev", 0.0f);
    feat_set_float(v->features, "duration_stretch", 1.0f);
    // The clustergen voices draw their noise excitation from rand(): seeded from the word, a word
    // sounds the same whatever was said before it, on whichever thread.
    std::srand(static_cast<unsigned>(Random::hash(key)));
    cst_wave* w = flite_text_to_wave(word.c_str(), v);
    if (w == nullptr || w->num_samples <= 0 || w->sample_rate <= 0) {
        if (w != nullptr) delete_wave(w);
        error = "flite could not say '" + word + "'";
        return nullptr;
    }
    std::vector<float> mono(static_cast<size_t>(w->num_samples));
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<float>(w->samples[i]) / 32768.0f;
    const int rate = w->sample_rate;
    delete_wave(w);
    trimSilence(mono, rate);
    const double ratio = static_cast<double>(StereoBuffer::RATE) / rate / formantShift;
    const long outFrames = static_cast<long>(static_cast<double>(mono.size()) * ratio) + 16;
    std::vector<float> out(static_cast<size_t>(outFrames));
    SRC_DATA data{};
    data.data_in = mono.data();
    data.input_frames = static_cast<long>(mono.size());
    data.data_out = out.data();
    data.output_frames = outFrames;
    data.src_ratio = ratio;
    if (const int rc = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1); rc != 0) {
        error = std::string("resampling speech: ") + src_strerror(rc);
        return nullptr;
    }
    auto buffer = std::make_unique<StereoBuffer>(static_cast<size_t>(data.output_frames_gen));
    float peak = 0;
    for (long i = 0; i < data.output_frames_gen; ++i)
        peak = std::max(peak, std::fabs(out[static_cast<size_t>(i)]));
    // Every word at the same peak, so a line of words keeps an even level.
    const float norm = peak > 0 ? 0.5f / peak : 0.0f;
    for (size_t i = 0; i < buffer->frames(); ++i) buffer->left(i) = buffer->right(i) = out[i] * norm;
    buffer->fadeIn(std::min<size_t>(buffer->frames() / 4, StereoBuffer::RATE / 1000));
    buffer->fadeOut(std::min<size_t>(buffer->frames() / 4, StereoBuffer::RATE / 200));
    const StereoBuffer* result = buffer.get();
    c.emplace(key, std::move(buffer));
    return result;
}

}  // namespace vz::tools
