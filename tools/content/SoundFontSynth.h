#pragma once
// Offline rendering through libfluidsynth (no audio driver): a list of timed note events on a few
// channels in, the stereo result out, rendered on until the release and reverb tails die away.
// One instance per thread: it loads the soundfont once; each render runs on a fresh synth.
#include <string>
#include <vector>

#include "content/StereoBuffer.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace vz::tools {

class SoundFontSynth {
public:
    struct Channel {
        int bank = 0;
        int program = 0;
        bool drums = false;
        float gainDb = 0.0f;  // relative to the loudest channel of the render
        float reverb = 0.0f;  // sends 0..1
        float chorus = 0.0f;
        float pan = 0.0f;  // -1..1
    };
    struct Event {
        double frame = 0;  // may be fractional; applied at the nearest frame
        bool on = true;
        int channel = 0;
        int key = 60;
        int velocity = 100;
    };

    // Each melodic channel's dry sound is made mono-safe before the channels are summed (its
    // polarity turned where its stereo samples are in opposite phase, its side narrowed): its
    // mono sum loses at most this.
    static constexpr float PRESET_MONO_LOSS_DB = 1.5f;

    explicit SoundFontSynth(const std::string& soundFontPath);
    ~SoundFontSynth();
    SoundFontSynth(const SoundFontSynth&) = delete;
    SoundFontSynth& operator=(const SoundFontSynth&) = delete;

    bool ok() const { return fontId_ >= 0; }
    const std::string& error() const { return error_; }

    // Renders at least `minFrames`, then the tail until it is below -90 dBFS (at most `maxTailFrames`
    // more). Channels beyond 16 or unknown presets are an error (empty result, error() set).
    StereoBuffer render(const std::vector<Channel>& channels, std::vector<Event> events, size_t minFrames,
                        size_t maxTailFrames);

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    int fontId_ = -1;
    std::string error_;
};

}  // namespace vz::tools
