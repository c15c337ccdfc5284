#pragma once
// The engine's audio-thread half. render() is the device callback's body: it applies the queued
// commands, mixes every source and director into the block (track gains ramping to new values),
// passes it through the true-peak limiter when that is on, limits it to -1..1, hands it to the
// final-mix tap and publishes positions. It never locks, allocates, frees, logs or does I/O.
//
// Threads: render() and everything under it run on the audio thread (one at a time). push(),
// setTap()/clearTap() and the slot accessors are for the main thread (AudioEngine, Director,
// AudioSource); the published atomics may be read from any thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/FixedFrames.h"
#include "platform/audio/MixerCommand.h"
#include "platform/audio/SpscQueue.h"
#include "platform/audio/TruePeakLimiter.h"
#include "platform/core/Assert.h"

namespace vz::platform {

class AudioClip;
class FinalMixTap;
class StreamingClip;
class TimelinePlan;

class Mixer {
public:
    static constexpr int kMaxSources = 64;
    static constexpr int kMaxDirectors = 8;
    static constexpr size_t kQueueCapacity = 4096;
    // Listeners of the final mix at the same time (the mixer-output recorder, a loopback mic).
    static constexpr int kMaxTaps = 4;
    // A new gain is reached over this many frames while a timeline plays (4 ms at 44100 Hz), so
    // that a change of volume, mute or solo does not click; with nothing playing it applies at once.
    static constexpr int kGainRampFrames = 176;

    struct SourceSlot {
        std::atomic<float> gain{1.0f};           // written by the main thread directly
        std::atomic<int64_t> publishedPos{0};    // frames played of the clip or stream
        std::atomic<uint64_t> finishedSeq{0};    // seq of the play that ran to its end
        std::atomic<int64_t> playedAtFrame{-1};  // output frame where the last applied play began
        std::atomic<uint64_t> playedSeq{0};      // seq of that play
        // Audio thread only.
        float rampFrom = 1.0f, rampTo = 1.0f;  // the gain ramp of the block being rendered
        int rampDone = kGainRampFrames;        // frames of the ramp done before this block
        const AudioClip* clip = nullptr;
        StreamingClip* stream = nullptr;
        int64_t pos = 0;
        uint64_t playSeq = 0;
        bool playing = false;
    };

    struct DirectorSlot {
        std::atomic<int64_t> publishedPos{0};    // whole timeline frames
        std::atomic<uint32_t> endCount{0};       // bumped when a non-looping timeline ends
        std::atomic<uint64_t> endedSeq{0};       // last applied seq at that end
        std::atomic<int64_t> playedAtFrame{-1};  // output frame where the last applied play began
        std::atomic<uint64_t> playedSeq{0};      // seq of that play
        // Audio thread only.
        const TimelinePlan* plan = nullptr;
        FixedFrames pos;                          // timeline frames
        FixedFrames speed = FixedFrames::unit();  // timeline frames per output frame
        bool playing = false;
        bool loop = false;
        bool manual = false;
    };

    Mixer();

    // Audio thread: mixes `frames` interleaved stereo frames into `out` (overwritten).
    void render(float* out, int frames);
    // Applies queued commands without mixing; for the main thread while no device pulls.
    void applyCommands();

    // Main thread: queues `cmd` and sets cmd.seq; false when the queue is full.
    bool push(MixerCommand& cmd);
    // Highest seq whose effects are in place and whose superseded objects the mixer no longer
    // touches: published at the end of each render.
    uint64_t appliedSeq() const { return applied_.load(std::memory_order_acquire); }
    uint64_t lastPushedSeq() const { return nextSeq_; }

    // Main thread: slots are handed out once and live as long as the mixer.
    int allocateSource();
    int allocateDirector();
    SourceSlot& source(int slot) { return sources_[sourceIndex(slot)]; }
    const SourceSlot& source(int slot) const { return sources_[sourceIndex(slot)]; }
    DirectorSlot& director(int slot) { return directors_[directorIndex(slot)]; }
    const DirectorSlot& director(int slot) const { return directors_[directorIndex(slot)]; }

    // Main thread. Every added tap gets each mixed block, in the order added. addTap is false
    // when all kMaxTaps places are taken (or `tap` is null); adding a tap twice keeps one place.
    // removeTap returns only when no call into `tap` is running, so its owner may close it at once.
    bool addTap(FinalMixTap* tap);
    void removeTap(FinalMixTap* tap);
    // The one tap of setTap (replaced by the next setTap; clearTap removes it), beside the added
    // ones. Both return only when no call into the previous tap is running.
    void setTap(FinalMixTap* tap);
    void clearTap() { setTap(nullptr); }

    // Main thread: the true-peak limiter on the final mix, off until switched on. A switch takes
    // effect at the next block and starts the limiter from rest.
    void setLimiter(bool on) { limiterWanted_.store(on, std::memory_order_release); }
    bool limiterEnabled() const { return limiterWanted_.load(std::memory_order_acquire); }
    // Frames by which the final mix lags the timeline (the limiter's look-ahead while it is on).
    int latencyFrames() const { return limiterEnabled() ? TruePeakLimiter::kLatencyFrames : 0; }

    // Output frames rendered since the mixer was made (any thread).
    int64_t renderedFrames() const { return rendered_.load(std::memory_order_acquire); }

private:
    size_t sourceIndex(int slot) const {
        VZ_ASSERT(slot >= 0 && slot < sourceCount_.load(std::memory_order_relaxed),
                  "a mixer source slot is used that allocateSource did not hand out");
        return static_cast<size_t>(slot);
    }
    size_t directorIndex(int slot) const {
        VZ_ASSERT(slot >= 0 && slot < directorCount_.load(std::memory_order_relaxed),
                  "a mixer director slot is used that allocateDirector did not hand out");
        return static_cast<size_t>(slot);
    }
    void apply(const MixerCommand& cmd);
    void drain();
    void publish();
    void mixSource(SourceSlot& s, float* out, int frames);
    void mixDirector(DirectorSlot& d, float* out, int frames);
    // `at`: the frame of the block where `out` starts (for the gain ramps).
    void mixSpan(const TimelinePlan& plan, FixedFrames pos, FixedFrames speed, float* out, int frames,
                 int at);
    // The source slot a track plays through, or null (unity gain).
    const SourceSlot* trackSlot(const TimelinePlan& plan, int track) const;
    // Starts each source's ramp towards its gain for a block of `frames` (at once when
    // `immediate`); advanceRamps moves them on after the block.
    void startRamps(bool immediate);
    void advanceRamps(int frames);

    SpscQueue<MixerCommand> queue_;
    std::array<SourceSlot, kMaxSources> sources_;
    std::array<DirectorSlot, kMaxDirectors> directors_;
    std::atomic<int> sourceCount_{0};
    std::atomic<int> directorCount_{0};
    void waitForTaps() const;

    std::array<std::atomic<FinalMixTap*>, kMaxTaps> taps_{};
    FinalMixTap* setTap_ = nullptr;  // main thread: the tap of setTap
    std::atomic<bool> tapBusy_{false};
    std::atomic<int64_t> rendered_{0};
    std::atomic<bool> limiterWanted_{false};
    bool limiterOn_ = false;  // audio thread
    TruePeakLimiter limiter_;
    int64_t frame_ = 0;  // audio thread: first output frame of the block being rendered
    std::atomic<uint64_t> applied_{0};
    uint64_t lastSeq_ = 0;  // audio thread
    uint64_t nextSeq_ = 0;  // main thread
};

}  // namespace vz::platform
