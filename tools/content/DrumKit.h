#pragma once
// The drum kits recipes can name: General MIDI kits of the soundfont (played through fluidsynth)
// and two sampled kits of hydrogen-drumkits (mixed from their one-shots). Voices have the same
// names in every kit (kick, snare, hat, ...), so a pattern can move between kits.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "content/StereoBuffer.h"

namespace vz::tools {

class DrumKit {
public:
    struct Voice {
        bool sampled = false;
        int bank = 128;  // soundfont kits
        int preset = 0;
        int note = 36;
        std::string file;  // sampled kits: file name inside the kit folder
        std::string folder;
        bool cymbal = false;  // hats, rides, crashes: nothing of theirs belongs under 200 Hz
    };

    static bool knowsKit(const std::string& kit);
    static bool knowsVoice(const std::string& kit, const std::string& voice);
    // True for a name that is a voice of some kit (to tell a misspelt voice from another directive).
    static bool isVoiceName(const std::string& voice);
    // Open hats are cut short by the next closed or pedal hat of the same kit.
    static bool chokes(const std::string& voice, const std::string& by);

    explicit DrumKit(std::filesystem::path kitsRoot);

    // Kit and voice must be known (knowsVoice).
    Voice voice(const std::string& kit, const std::string& voice) const;
    // The one-shot of a sampled voice at 44100 Hz stereo, `tune` semitones up or down, loaded once;
    // null (and logged) if unreadable.
    const StereoBuffer* sample(const Voice& v, double tune = 0);
    // A soundfont voice's hit made by `render` (once per voice), `tune` semitones up or down.
    const StereoBuffer* rendered(const Voice& v, double tune, const std::function<StereoBuffer()>& render);

private:
    std::filesystem::path root_;
    std::map<std::string, StereoBuffer> cache_;
    std::map<std::string, bool> failed_;
};

}  // namespace vz::tools
