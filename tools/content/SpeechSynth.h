#pragma once
// Spoken words for vocal chops, from flite's English voices: each word said on one flat pitch (the
// note it plays), its formants moved by a factor (above 1: smaller, brighter voice), at 44100 Hz
// with the silence before and after it cut, so it starts on its step. Words are cached; flite keeps
// its voices global, so synthesis is serialised across threads.
#include <string>
#include <vector>

#include "content/StereoBuffer.h"

namespace vz::tools {

class SpeechSynth {
public:
    // slt (female) and kal (male): the voices that follow the pitch they are given.
    static bool knowsVoice(const std::string& voice);
    static const std::vector<std::string>& voiceNames();
    // A word a recipe may sing: letters and apostrophes, 1 to 24 of them.
    static bool validWord(const std::string& word);

    // Null (with `error`) if flite fails. The buffer lives as long as the process.
    static const StereoBuffer* say(const std::string& voice, const std::string& word, double pitchHz,
                                   float formantShift, std::string& error);
};

}  // namespace vz::tools
