#pragma once
// Timeline player. Holds one timeline snapshot, a position, a state, a wrap mode, a speed and a
// time-update mode, and raises played / paused / stopped events.
//
// Threads: main thread only, everything here. Commands reach the mixer at the start of its next
// block, so a seek or play is sample-exact at block boundaries (the headless device's pulls).
// Queries answer from the main thread's view at once: after play() state() is Playing, after
// setTime(t) time() is t. While playing, time() follows the position the mixer published at the
// end of its last block (the next frame to be heard).
//
// Events are queued and raised from AudioEngine::poll() on the main thread, in the order they
// happened: play()/pause()/stop() raise theirs when they change the state; a timeline that
// reaches its end without looping raises Stopped. At that end the position holds at the
// duration until the poll that raises Stopped, which returns it to 0 (as stop() does) unless
// the main thread set a time in between. Handlers may call back into the director.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/Frames.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class AudioEngine;
class AudioSource;
struct MixerCommand;
class Timeline;
class TimelinePlan;

class Director {
public:
    enum class State { Stopped, Paused, Playing };
    enum class WrapMode { None, Loop };
    // AudioClock: advanced and heard through the mixer. Manual: silent; moves only by setTime
    // and advance() (an offline export drives it).
    enum class TimeUpdate { AudioClock, Manual };
    enum class Event { Played, Paused, Stopped };
    using Handler = std::function<void(Director&)>;

    Director(AudioEngine& engine, int slot, std::string name);
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    const std::string& name() const { return name_; }

    // Takes a snapshot of `timeline` (null clears) with the current bindings and plays that;
    // keeps the state and the position. False when the command queue is full (logged).
    bool setTimeline(std::shared_ptr<Timeline> timeline);
    const std::shared_ptr<Timeline>& timeline() const { return timeline_; }
    bool hasTimeline() const { return timeline_ != nullptr; }
    // Snapshots the held timeline again: picks up its edits and changed bindings.
    bool rebuildGraph();
    // Track `track` plays through `source`'s gain (null: unity gain). Keyed by track index and
    // kept across timelines; takes effect at the next setTimeline or rebuildGraph.
    void setBinding(int track, AudioSource* source);
    AudioSource* binding(int track) const;

    bool play();  // false without a timeline
    void pause();
    void stop();  // pauses and returns to 0
    State state() const { return state_; }
    bool isPlaying() const { return state_ == State::Playing; }

    // Position. Negative times clamp to 0; a time past the end ends playback at the next block
    // (or wraps, when looping).
    void setTime(double seconds) { setTimeFrames(Frames::fromSeconds(seconds)); }
    void setTimeFrames(Frames at);
    double time() const { return timeFrames().seconds(); }
    Frames timeFrames() const;
    // Length of the timeline snapshot being played (0 without one).
    Frames durationFrames() const;
    double duration() const { return durationFrames().seconds(); }

    void setWrapMode(WrapMode mode);
    WrapMode wrapMode() const { return wrap_; }
    // Timeline frames per output frame (1 = normal; other values resample, changing pitch).
    // Clamped to 0..8.
    void setSpeed(double speed);
    double speed() const { return speed_; }
    void setTimeUpdate(TimeUpdate mode);
    TimeUpdate timeUpdate() const { return update_; }
    // Manual mode only: moves the time by `seconds` x speed, wrapping or ending like playback.
    void advance(double seconds);

    // Output frame (counted as Mixer::renderedFrames counts) at which the latest play() began to
    // sound; none until the mixer has applied that play.
    std::optional<int64_t> playStartedAtOutputFrame() const;

    // A handler of `event` for the director's life, or for as long as the returned handle lives.
    void addHandler(Event event, Handler handler) { events_[index(event)].add(std::move(handler)); }
    [[nodiscard]] Connection connect(Event event, Handler handler) {
        return events_[index(event)].connect(std::move(handler));
    }

    // The engine it plays through.
    AudioEngine& engine() const { return engine_; }
    // AudioEngine::poll calls this: notices the mixer's end of playback, raises queued events.
    void poll();

private:
    bool send(MixerCommand& cmd);
    void setPositionCommand(Frames at);
    void changeState(State next);
    std::vector<int> bindingSlots() const;

    AudioEngine& engine_;
    int slot_;
    std::string name_;
    std::shared_ptr<Timeline> timeline_;
    std::shared_ptr<const TimelinePlan> plan_;
    std::vector<AudioSource*> bindings_;
    State state_ = State::Stopped;
    WrapMode wrap_ = WrapMode::None;
    TimeUpdate update_ = TimeUpdate::AudioClock;
    double speed_ = 1.0;
    Frames mainPos_;            // the position as the main thread set it
    uint64_t positionSeq_ = 0;  // command that last set the position
    uint64_t playSeq_ = 0;      // last play command
    uint32_t seenEnds_ = 0;
    std::vector<Event> pending_;
    static size_t index(Event e) { return static_cast<size_t>(e); }
    Signal<Director&> events_[3];  // by Event
};

}  // namespace vz::platform
