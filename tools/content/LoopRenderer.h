#pragma once
// Turns one loop of a recipe into audio: soundfont instruments and kits through fluidsynth, sampled
// kits mixed from their one-shots, generated sources, then the effects. The result lasts exactly
// the loop's bars; everything that rings past the end (releases, reverb, delays) is folded back
// onto the start, so the loop repeats seamlessly.
#include <string>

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
        std::string error;
    };

    LoopRenderer(SoundFontSynth& synth, DrumKit& kits) : synth_(synth), kits_(kits) {}

    Result render(const PackRecipe& pack, const GroupRecipe& group, size_t loopIndex);

private:
    // How far this pack tunes the line's kick (its own pitch measured once).
    double kickSemitones(const PackRecipe& pack, const DrumLine& line, const DrumKit::Voice& voice);
    // One hit of a soundfont kit's voice at full velocity, `tune` semitones up or down.
    const StereoBuffer* soundFontHit(const DrumKit::Voice& voice, double tune);

    SoundFontSynth& synth_;
    DrumKit& kits_;
};

}  // namespace vz::tools
