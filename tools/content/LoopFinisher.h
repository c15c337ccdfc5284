#pragma once
// The last touches the builder gives every rendered loop before levelling: a 20 Hz high-pass (no DC
// or rumble eating headroom), a limiter that brings the loop's crest factor down towards its
// group's (a producer's bus compression, so the loop can sit louder; hits get little of it, to
// keep their attacks), and for drums an end at silence, so a
// loop followed by an empty cell stops without a click and still meets its own start exactly.
#include <string>

#include "content/PackRecipe.h"
#include "content/StereoBuffer.h"

namespace vz::tools {

class LoopFinisher {
public:
    static constexpr float HIGH_PASS_HZ = 20.0f;
    // What a loop's mono sum may lose against its stereo level (the shipped rule is 3 dB; the
    // codec moves it a little).
    static constexpr float MONO_LOSS_DB = 2.0f;
    static constexpr float RHYTHM_CREST_DB = 8.0f;  // defaults when a group names no `dynamics`
    static constexpr float OTHER_CREST_DB = 7.0f;
    // Sung words keep more of theirs: their consonants are the peaks a limiter would take first.
    static constexpr float VOICE_CREST_DB = 12.0f;
    static constexpr const char* HIT_RELEASE_MS = "15";
    static constexpr float HIT_MAX_LIMIT_DB = 2.5f;  // attacks keep all but this of their punch
    static constexpr const char* NOTE_RELEASE_MS = "80";
    static constexpr int END_FADE_FRAMES = StereoBuffer::RATE / 200;     // 5 ms
    static constexpr int START_FADE_FRAMES = StereoBuffer::RATE / 2000;  // 0.5 ms

    static float crestTargetDb(const GroupRecipe& group);
    // Peak over gated level, in dB (0 for silence).
    static float crestDb(const StereoBuffer& loop);
    // What finishing did to the loop's punch.
    struct Figures {
        float attackLossDb = 0;  // the most any attack lost to the limiter (TransientMeter)
    };
    static bool finish(StereoBuffer& loop, const GroupRecipe& group, const LoopRecipe& recipe,
                       size_t barFrames, std::string& error, Figures* figures = nullptr);
};

}  // namespace vz::tools
