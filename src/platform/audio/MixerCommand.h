#pragma once
// One instruction from the main thread to the mixer, carried by the SPSC queue. Plain data:
// pointers are borrowed, the main thread keeps their objects alive until the mixer is done.
#include <cstdint>

#include "platform/audio/FixedFrames.h"

namespace vz::platform {

class AudioClip;
class StreamingClip;
class TimelinePlan;

struct MixerCommand {
    enum class Op : uint8_t {
        SourceClip,    // clip (null clears); stops the source
        SourceStream,  // stream (null clears); stops the source
        SourcePlay,    // from the start of its clip or stream
        SourceStop,
        DirectorPlan,  // plan (null: nothing to play); keeps the position
        DirectorPlay,
        DirectorPause,
        DirectorStop,    // pause and return to frame 0
        DirectorSeek,    // frames
        DirectorWrap,    // flag: loop
        DirectorSpeed,   // speed: timeline frames per output frame
        DirectorManual,  // flag: manual time update (not advanced, not heard)
    };

    Op op = Op::SourceStop;
    uint16_t slot = 0;
    uint64_t seq = 0;  // assigned by Mixer::push
    const AudioClip* clip = nullptr;
    StreamingClip* stream = nullptr;
    const TimelinePlan* plan = nullptr;
    int64_t frames = 0;
    FixedFrames speed;
    bool flag = false;
};

}  // namespace vz::platform
