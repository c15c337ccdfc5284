/*
 * Hands out mixer slots as sources and directors, passes their commands to the mixer's queue and
 * holds replaced objects until the mixer has applied the command that let them go. Sequence
 * numbers tie this together: each retired object carries one, and poll() frees those the mixer has
 * reached.
 */
#include "platform/audio/AudioEngine.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace vz::platform {

AudioEngine::AudioEngine(std::unique_ptr<AudioDevice> device)
    : mixer_(std::make_unique<Mixer>()), device_(std::move(device)) {}

AudioEngine::~AudioEngine() {
    // No block may run while sources, directors and retired objects go away.
    device_->stop();
    directors_.clear();
    sources_.clear();
    retired_.clear();
}

bool AudioEngine::start() { return device_->start(*mixer_); }

void AudioEngine::stop() { device_->stop(); }

AudioSource* AudioEngine::createSource(std::string name) {
    int slot = mixer_->allocateSource();
    if (slot < 0) {
        Log::error("AudioEngine: no source slot left for " + name);
        return nullptr;
    }
    sources_.push_back(std::make_unique<AudioSource>(*this, slot, std::move(name)));
    return sources_.back().get();
}

Director* AudioEngine::createDirector(std::string name) {
    int slot = mixer_->allocateDirector();
    if (slot < 0) {
        Log::error("AudioEngine: no director slot left for " + name);
        return nullptr;
    }
    directors_.push_back(std::make_unique<Director>(*this, slot, std::move(name)));
    return directors_.back().get();
}

// cmd is not const: callers read cmd.seq after a successful send to know when the mixer has
// reached the command.
bool AudioEngine::send(MixerCommand& cmd, const std::string& who) {
    if (mixer_->push(cmd)) return true;
    Log::warning(who + ": audio command queue full, command dropped");
    return false;
}

void AudioEngine::poll() {
    // With nobody pulling, this thread is the queue's only consumer.
    if (!device_->isPulling()) mixer_->applyCommands();
    for (auto& d : directors_) d->poll();
    freeRetired();
}

// If the mixer has applied command 7, objects retired at 6 and 7 go and one at 8 stays.
void AudioEngine::freeRetired() {
    uint64_t applied = mixer_->appliedSeq();
    retired_.erase(std::remove_if(retired_.begin(), retired_.end(),
                                  [applied](const auto& r) { return r.first <= applied; }),
                   retired_.end());
}

}  // namespace vz::platform
