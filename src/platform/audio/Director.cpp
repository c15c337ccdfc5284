#include "platform/audio/Director.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Timeline.h"
#include "platform/audio/TimelinePlan.h"
#include "platform/core/Log.h"

namespace vz::platform {

Director::Director(AudioEngine& engine, int slot, std::string name)
    : engine_(engine), slot_(slot), name_(std::move(name)) {}

Director::~Director() = default;

bool Director::send(MixerCommand& cmd) {
    cmd.slot = static_cast<uint16_t>(slot_);
    return engine_.send(cmd, "Director " + name_);
}

std::vector<int> Director::bindingSlots() const {
    std::vector<int> slots;
    // -1 stands for a track without a source.
    for (AudioSource* s : bindings_) slots.push_back(s ? s->slot() : -1);
    return slots;
}

bool Director::setTimeline(std::shared_ptr<Timeline> timeline) {
    // Swapped in first because rebuildGraph() reads timeline_; on failure the second swap restores
    // the old one.
    std::swap(timeline_, timeline);
    if (rebuildGraph()) return true;
    std::swap(timeline_, timeline);
    return false;
}

bool Director::rebuildGraph() {
    std::shared_ptr<const TimelinePlan> plan =
        timeline_ ? TimelinePlan::build(*timeline_, bindingSlots()) : nullptr;
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::DirectorPlan;
    cmd.plan = plan.get();
    if (!send(cmd)) return false;
    // The old plan stays alive until the mixer applies this command, while plan_ owns the new one
    // that the command only points to.
    engine_.retireAfter(cmd.seq, std::move(plan_));
    plan_ = std::move(plan);
    return true;
}

void Director::setBinding(int track, AudioSource* source) {
    if (track < 0) return;
    if (bindings_.size() <= static_cast<size_t>(track))
        bindings_.resize(static_cast<size_t>(track) + 1, nullptr);
    bindings_[static_cast<size_t>(track)] = source;
}

AudioSource* Director::binding(int track) const {
    return track >= 0 && static_cast<size_t>(track) < bindings_.size() ? bindings_[static_cast<size_t>(track)]
                                                                       : nullptr;
}

void Director::changeState(State next) {
    if (state_ == next) return;
    state_ = next;
    pending_.push_back(next == State::Playing  ? Event::Played
                       : next == State::Paused ? Event::Paused
                                               : Event::Stopped);
}

bool Director::play() {
    if (!plan_) {
        Log::warning("Director " + name_ + ": play without a timeline");
        return false;
    }
    if (state_ == State::Playing) return true;
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::DirectorPlay;
    if (!send(cmd)) return false;
    playSeq_ = cmd.seq;
    changeState(State::Playing);
    return true;
}

std::optional<int64_t> Director::playStartedAtOutputFrame() const {
    const Mixer::DirectorSlot& d = engine_.mixer().director(slot_);
    // playSeq_ is 0 until a play() has been accepted. A smaller playedSeq means the mixer has not
    // reached this play, so playedAtFrame does not describe it yet.
    if (playSeq_ == 0 || d.playedSeq.load(std::memory_order_acquire) < playSeq_) return std::nullopt;
    return d.playedAtFrame.load(std::memory_order_relaxed);
}

void Director::pause() {
    if (state_ != State::Playing) return;
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::DirectorPause;
    if (send(cmd)) changeState(State::Paused);
}

// Sent in any state, since a seek may have moved a stopped or paused director off 0.
void Director::stop() {
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::DirectorStop;
    if (!send(cmd)) return;
    mainPos_ = Frames(0);
    positionSeq_ = cmd.seq;
    changeState(State::Stopped);
}

void Director::setPositionCommand(Frames at) {
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::DirectorSeek;
    cmd.frames = at.count();
    if (!send(cmd)) return;
    mainPos_ = at;
    positionSeq_ = cmd.seq;
}

void Director::setTimeFrames(Frames at) { setPositionCommand(std::max(at, Frames(0))); }

Frames Director::timeFrames() const {
    if (update_ == TimeUpdate::Manual) return mainPos_;
    // Until the mixer has applied the last seek or stop, that target is the answer.
    if (engine_.mixer().appliedSeq() < positionSeq_) return mainPos_;
    return Frames(engine_.mixer().director(slot_).publishedPos.load(std::memory_order_relaxed));
}

Frames Director::durationFrames() const { return plan_ ? plan_->duration() : Frames(0); }

void Director::setWrapMode(WrapMode mode) {
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::DirectorWrap;
    cmd.flag = mode == WrapMode::Loop;
    if (send(cmd)) wrap_ = mode;
}

void Director::setSpeed(double speed) {
    // A NaN or infinite speed becomes 1.0 first, since NaN would pass through the clamp; after
    // that 20 becomes 8 and -1 becomes 0.
    speed = std::clamp(std::isfinite(speed) ? speed : 1.0, 0.0, 8.0);
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::DirectorSpeed;
    cmd.speed = FixedFrames::fromRaw(
        static_cast<uint64_t>(std::llround(speed * static_cast<double>(FixedFrames::unit().raw()))));
    if (send(cmd)) speed_ = speed;
}

void Director::setTimeUpdate(TimeUpdate mode) {
    if (mode == update_) return;
    // Read before the mode changes: in manual mode timeFrames() answers with mainPos_, which
    // playback on the audio clock does not advance.
    Frames now = timeFrames();
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::DirectorManual;
    cmd.flag = mode == TimeUpdate::Manual;
    if (!send(cmd)) return;
    update_ = mode;
    // The mixer may have moved on by a block meanwhile: pin it to the time the caller saw.
    setPositionCommand(now);
}

void Director::advance(double seconds) {
    if (update_ != TimeUpdate::Manual) {
        Log::warning("Director " + name_ + ": advance() needs the manual time update");
        return;
    }
    if (state_ != State::Playing || seconds <= 0) return;
    // Two seconds at speed 0.5 move the position by one second.
    Frames to = mainPos_ + Frames::fromSeconds(seconds * speed_);
    Frames end = durationFrames();
    if (to >= end) {
        // From frame 900 of 1000, a step of 300 gives 1200 and wraps to 200. A zero length would
        // make the modulo divide by zero, so it ends playback instead.
        if (wrap_ == WrapMode::Loop && end > Frames(0)) {
            to = Frames(to.count() % end.count());
        } else {
            stop();
            return;
        }
    }
    setPositionCommand(to);
}

void Director::poll() {
    const Mixer::DirectorSlot& slot = engine_.mixer().director(slot_);
    uint32_t ends = slot.endCount.load(std::memory_order_acquire);
    if (ends != seenEnds_) {
        seenEnds_ = ends;
        uint64_t endedAt = slot.endedSeq.load(std::memory_order_relaxed);
        // An end counts only for the current run: a later play() has already restarted it.
        if (update_ == TimeUpdate::AudioClock && state_ == State::Playing && endedAt >= playSeq_) {
            if (positionSeq_ <= endedAt) {
                stop();
            } else {
                changeState(State::Stopped);
            }
        }
    }
    std::vector<Event> events;
    events.swap(pending_);
    for (Event e : events) events_[index(e)].dispatch(*this);
}

}  // namespace vz::platform
