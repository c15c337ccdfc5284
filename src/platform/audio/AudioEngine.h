#pragma once
// The audio engine: a Mixer pulled by one AudioDevice, the sources and directors that command
// it, and the hand-back of objects the mixer has finished with.
//
// Threads: every member is main-thread only. The device renders on its own audio thread (SDL)
// or on whichever thread calls HeadlessAudioDevice::render. Main -> audio is a lock-free SPSC
// command queue (a full queue makes the command fail and log, it never blocks); audio -> main is
// atomics (positions, ends, the last applied command). Clips, streams and timeline snapshots
// given to the mixer are immutable while it holds them and are freed here, in poll(), once the
// mixer has published that it no longer uses them: nothing is freed on the audio thread.
//
// Call poll() once per frame (first thing in the frame, before components update): it raises
// director events and frees what the mixer handed back.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Director.h"
#include "platform/audio/FinalMixTap.h"
#include "platform/audio/Mixer.h"

namespace vz::platform {

class AudioEngine {
public:
    explicit AudioEngine(std::unique_ptr<AudioDevice> device);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Starts the device. False when no real output opened (logged; the app runs silent).
    bool start();
    void stop();

    // Owned by the engine for its whole life; null when all slots are used (logged).
    AudioSource* createSource(std::string name);
    Director* createDirector(std::string name);
    const std::vector<std::unique_ptr<AudioSource>>& sources() const { return sources_; }
    const std::vector<std::unique_ptr<Director>>& directors() const { return directors_; }

    void poll();

    // Rate of the final mix as the tap receives it.
    int outputSampleRate() const { return device_->sampleRate(); }
    // Taps get every mixed block on the audio thread. Several may listen at once: add and remove
    // each by itself (add is false when Mixer::kMaxTaps already listen). Removing returns only
    // after a block in progress is done with that tap, so its owner may close its file next.
    bool addFinalMixTap(FinalMixTap* tap) { return mixer_->addTap(tap); }
    void removeFinalMixTap(FinalMixTap* tap) { mixer_->removeTap(tap); }
    // One more tap that a later set replaces and clear removes, beside the added ones.
    void setFinalMixTap(FinalMixTap* tap) { mixer_->setTap(tap); }
    void clearFinalMixTap() { mixer_->clearTap(); }

    AudioDevice& device() { return *device_; }
    Mixer& mixer() { return *mixer_; }
    const Mixer& mixer() const { return *mixer_; }
    float lastSecondRms() const { return device_->lastSecondRms(); }
    // Objects waiting for the mixer to let go of them (tests, the state dump).
    size_t retiredCount() const { return retired_.size(); }

    // For AudioSource and Director: queue a command (false and a warning naming `who` when the
    // queue is full), and keep `object` until the mixer has applied command `seq`.
    bool send(MixerCommand& cmd, const std::string& who);
    template <typename T>
    void retireAfter(uint64_t seq, std::shared_ptr<T> object) {
        if (object) retired_.emplace_back(seq, std::shared_ptr<const void>(std::move(object)));
    }

private:
    void freeRetired();

    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<std::unique_ptr<AudioSource>> sources_;
    std::vector<std::unique_ptr<Director>> directors_;
    std::vector<std::pair<uint64_t, std::shared_ptr<const void>>> retired_;
};

}  // namespace vz::platform
