#pragma once
// What makes vocal chops sound sung rather than spoken by a machine, measured: the pitch moving
// inside each note (glides, vibrato), the consonants standing out of what the effects lay around
// them, the top end of the voice, and rhythms of a pack's own.
#include <cstddef>
#include <string>
#include <vector>

#include "content/PackRecipe.h"
#include "content/StereoBuffer.h"

namespace vz::tools {

class VoiceChecker {
public:
    struct Note {
        size_t at = 0;          // frame the word starts on
        size_t frames = 0;      // how long its note lasts
        int key = 60;           // MIDI note
        bool consonant = true;  // its word starts on a consonant (not "oh", "ah", "yeah")
    };
    // True for a word whose first sound is a consonant: what the consonant check listens for.
    static bool startsWithConsonant(const std::string& word);

    // A loop's rhythm as text: its bars and, per note line, where its notes start and how long
    // they last, pitches and words aside.
    static std::string rhythm(const LoopRecipe& loop);
    // Per pack: how many loops of its voice groups have a rhythm no other pack's voice loops use.
    static std::vector<int> ownRhythms(const std::vector<PackRecipe>& packs);

    // The median over the notes of how much each one's pitch moves: the standard deviation of its
    // pitch track (10 ms steps, voiced frames) in cents. 0 without a measurable note.
    static double pitchMovementCents(const StereoBuffer& voice, const std::vector<Note>& notes);
    // Per note: how far the 2-8 kHz band (where consonants are told apart) rises at the word's
    // start (its first 30 ms) over the 50 ms before it, in dB. The loop is read round.
    static std::vector<double> consonantRisesDb(const StereoBuffer& loop, const std::vector<Note>& notes);
    // What the effects take off the consonants: the mean over the notes whose words start on one
    // (0 without any) of how much less each
    // one rises in `loop` than in `dry`, both counted up to `fullRiseDb` (past it, a rise from
    // silence either way).
    static double consonantLossDb(const StereoBuffer& loop, const StereoBuffer& dry,
                                  const std::vector<Note>& notes, double fullRiseDb);
    // The highest third-octave band (its centre, Hz) within 40 dB of the loudest one: where the
    // voice's top end stops.
    static double topEndHz(const StereoBuffer& loop);
};

}  // namespace vz::tools
