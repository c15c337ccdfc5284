#pragma once
// Turns one loop of a recipe into audio: soundfont instruments and kits through fluidsynth, sampled
// kits mixed from their one-shots, generated sources, then the effects. The result lasts exactly
// the loop's bars; everything that rings past the end (releases, reverb, delays) is folded back
// onto the start, so the loop repeats seamlessly.
#include <string>
#include <vector>

#include "content/DrumKit.h"
#include "content/PackRecipe.h"
#include "content/SoundFontSynth.h"
#include "content/StereoBuffer.h"

namespace vz::tools {

class LoopRenderer {
public:
    struct Result {
        bool ok = false;
        StereoBuffer audio;
        std::vector<size_t> kickOnsets;  // frames where the loop's kicks start
        double kickVoiceHz = 0;          // the pitch its kick voice was tuned to, alone
        double kickTuneSemitones = 0;    // what this loop moved its kicks by, as it plays them
        double kickHz = 0;               // the pitch of its kicks alone, through its effects
        // A voice group's loop: where each sung word starts (frames), how long its note lasts and
        // its key; the voice as sung, before the effects; and whether the effects play it backwards.
        struct Sung {
            size_t at = 0;
            size_t frames = 0;
            int key = 60;
            std::string word;
        };
        std::vector<Sung> sung;
        StereoBuffer dryVoice;
        bool reversed = false;
        std::string error;
    };

    LoopRenderer(SoundFontSynth& synth, DrumKit& kits) : synth_(synth), kits_(kits) {}

    // A loop with kicks is tuned as it plays them: the kicks alone, through the loop's effects
    // (a room colours their boom), are measured and moved to the key's root or fifth.
    Result render(const PackRecipe& pack, const GroupRecipe& group, size_t loopIndex);

private:
    // The loop with its kicks moved by `kickShift` semitones more; with `kicksOnly`, nothing else
    // sounds (the timing stays that of the whole loop).
    Result renderWith(const PackRecipe& pack, const GroupRecipe& group, size_t loopIndex, double kickShift,
                      bool kicksOnly);
    // How far this pack tunes the line's kick (its own pitch measured once).
    double kickSemitones(const PackRecipe& pack, const DrumLine& line, const DrumKit::Voice& voice,
                         double* hz);
    // One hit of a soundfont kit's voice at full velocity, `tune` semitones up or down.
    const StereoBuffer* soundFontHit(const DrumKit::Voice& voice, double tune);

    SoundFontSynth& synth_;
    DrumKit& kits_;
};

}  // namespace vz::tools
