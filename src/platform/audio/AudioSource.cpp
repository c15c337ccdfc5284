/*
 * Drives one mixer slot from the main thread: the gain goes straight into an atomic of the slot,
 * while loading, playing and stopping go as queued commands. The playing flag changes only after a
 * command is accepted. The queries compare the number of the latest play() with the numbers the
 * mixer publishes, to tell this play from earlier ones.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/StreamingClip.h"

namespace vz::platform {

AudioSource::AudioSource(AudioEngine& engine, int slot, std::string name)
    : engine_(engine), slot_(slot), name_(std::move(name)) {}

void AudioSource::setGain(float gain) {
    engine_.mixer().source(slot_).gain.store(gain, std::memory_order_relaxed);
}

float AudioSource::gain() const { return engine_.mixer().source(slot_).gain.load(std::memory_order_relaxed); }

// With both null this sends a clip command with a null pointer, which unloads. A failed send
// returns before anything here has changed, so the old clip or stream stays loaded.
bool AudioSource::load(std::shared_ptr<const AudioClip> clip, std::shared_ptr<StreamingClip> stream) {
    MixerCommand cmd;
    cmd.op = stream ? MixerCommand::Op::SourceStream : MixerCommand::Op::SourceClip;
    cmd.slot = static_cast<uint16_t>(slot_);
    cmd.clip = clip.get();
    cmd.stream = stream.get();
    if (!engine_.send(cmd, "AudioSource " + name_)) return false;
    if (stream_ && stream_ != stream) stream_->cancel();
    // The mixer may still be reading the old objects until it applies this command, so they are
    // parked under its number rather than released here.
    engine_.retireAfter(cmd.seq, std::move(clip_));
    engine_.retireAfter(cmd.seq, std::move(stream_));
    clip_ = std::move(clip);
    stream_ = std::move(stream);
    playing_ = false;
    return true;
}

bool AudioSource::setClip(std::shared_ptr<const AudioClip> clip) { return load(std::move(clip), nullptr); }

bool AudioSource::setStream(std::shared_ptr<StreamingClip> stream) {
    return load(nullptr, std::move(stream));
}

bool AudioSource::clear() { return load(nullptr, nullptr); }

bool AudioSource::play() {
    if (!clip_ && !stream_) return false;
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::SourcePlay;
    cmd.slot = static_cast<uint16_t>(slot_);
    if (!engine_.send(cmd, "AudioSource " + name_)) return false;
    playing_ = true;
    playSeq_ = cmd.seq;
    return true;
}

std::optional<int64_t> AudioSource::playStartedAtOutputFrame() const {
    const Mixer::SourceSlot& s = engine_.mixer().source(slot_);
    if (playSeq_ == 0 || s.playedSeq.load(std::memory_order_acquire) < playSeq_) return std::nullopt;
    return s.playedAtFrame.load(std::memory_order_relaxed);
}

void AudioSource::stop() {
    if (stream_) stream_->cancel();
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::SourceStop;
    cmd.slot = static_cast<uint16_t>(slot_);
    if (engine_.send(cmd, "AudioSource " + name_)) playing_ = false;
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    // If this play is command 12 and finishedSeq is 9, that end belongs to an earlier play and the
    // source still counts as playing.
    return engine_.mixer().source(slot_).finishedSeq.load(std::memory_order_acquire) < playSeq_;
}

Frames AudioSource::timeFrames() const {
    // Before the play is applied, publishedPos may still hold an earlier position.
    if (!playing_ || engine_.mixer().appliedSeq() < playSeq_) return Frames(0);
    return Frames(engine_.mixer().source(slot_).publishedPos.load(std::memory_order_relaxed));
}

}  // namespace vz::platform
