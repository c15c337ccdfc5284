#pragma once
// An audio output: a gain, and one clip played once from its start or one stream. Timeline
// tracks bound to it (Director::setBinding) play through its gain as well, whether or not the
// source itself is playing.
//
// Main thread only (all of it). Made by AudioEngine::createSource and owned by the engine for its
// whole life. Commands reach the audio thread at the start of its next block; the queries answer
// at once from the main thread's view (play() then isPlaying() is true) and follow the mixer's
// published progress (a clip that reached its end reads as not playing).
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Frames.h"

namespace vz::platform {

class AudioEngine;
class StreamingClip;

class AudioSource {
public:
    AudioSource(AudioEngine& engine, int slot, std::string name);
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    const std::string& name() const { return name_; }
    // Linear gain (1 = unity), applied from the next block on; also to bound timeline tracks.
    void setGain(float gain);
    float gain() const;

    // Loads a clip (null unloads), stopping whatever played. The previous clip or stream is
    // released once the mixer has let go of it. False when the command queue is full (logged).
    bool setClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // Loads a stream instead of a clip (null unloads). A replaced stream is cancelled.
    bool setStream(std::shared_ptr<StreamingClip> stream);
    const std::shared_ptr<StreamingClip>& stream() const { return stream_; }
    // Unloads the clip or stream.
    bool clear();

    // Plays the loaded clip once from its start (or the stream). False with nothing loaded.
    bool play();
    // Stops playback; a stream is cancelled (streams play once).
    void stop();
    // Playing, until stopped or until the clip or stream ran out.
    bool isPlaying() const;
    // Output frame (as Mixer::renderedFrames counts) at which the latest play() began to sound;
    // none until the mixer has applied it.
    std::optional<int64_t> playStartedAtOutputFrame() const;
    // Playback position of the current play, 0 when not playing.
    Frames timeFrames() const;
    double time() const { return timeFrames().seconds(); }

    // The mixer slot (for Director bindings).
    int slot() const { return slot_; }

private:
    bool load(std::shared_ptr<const AudioClip> clip, std::shared_ptr<StreamingClip> stream);

    AudioEngine& engine_;
    int slot_;
    std::string name_;
    std::shared_ptr<const AudioClip> clip_;
    std::shared_ptr<StreamingClip> stream_;
    bool playing_ = false;
    uint64_t playSeq_ = 0;
};

}  // namespace vz::platform
