/*
 * Captures from an SDL audio device into a ring, one device at a time. start() closes the previous
 * capture, creates the ring, opens the device and lets it run; from then on SDL calls callback()
 * on its own thread, which writes each block and stamps the sample count with the time.
 * sampleAtSeconds() reads that stamp from the main thread, and end() closes the device before it
 * drops the ring.
 */
#include "platform/mic/sdl/SdlMicBackend.h"

#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "platform/mic/MicRing.h"

namespace vz::platform {

SdlMicBackend::~SdlMicBackend() {
    end(deviceName_);
    // SDL counts the users of a subsystem, so this gives back only the reference taken by
    // initSubsystem().
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMicBackend::initSubsystem() {
    if (subsystem_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::error(std::string("Microphone: SDL audio is unavailable (") + SDL_GetError() + ")");
        return false;
    }
    subsystem_ = true;
    return true;
}

std::vector<std::string> SdlMicBackend::devices() {
    std::vector<std::string> out;
    if (!initSubsystem()) return out;
    // The argument 1 asks for capture devices. SDL may answer -1 when it cannot tell, and the loop
    // then does not run.
    const int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) out.emplace_back(name);
    return out;
}

std::shared_ptr<MicRing> SdlMicBackend::start(const std::string& device, int seconds, int frequency) {
    end(deviceName_);
    if (!initSubsystem()) return nullptr;
    auto ring = std::make_shared<MicRing>(frequency, std::max(seconds, 1) * frequency);
    ring_ = ring;  // the callback may run as soon as the device is open
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBlockFrames;
    want.callback = &SdlMicBackend::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The stamp is reset while no device is open, so no callback can be writing it. Until the
    // first block arrives, times are measured from this moment.
    stampVersion_.store(0);
    stampWritten_.store(0);
    stampSeconds_.store(AudioDevice::steadySeconds());
    // An empty name becomes null, SDL's default device. The final 0 allows no format changes, so
    // SDL converts and the callback gets mono floats at the asked rate.
    device_ = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have, 0);
    if (device_ == 0) {
        Log::error("Microphone: cannot open \"" + device + "\" (" + SDL_GetError() + ")");
        ring_.reset();
        return nullptr;
    }
    deviceName_ = device;
    frequency_ = frequency;
    blockFrames_ = have.samples;
    Log::info("Microphone: capturing from \"" + device + "\" on " + SDL_GetCurrentAudioDriver() + ", " +
              std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) + "-sample blocks");
    // SDL opens a device paused; this sets the capture going.
    SDL_PauseAudioDevice(device_, 0);
    return ring;
}

void SdlMicBackend::end(const std::string& device) {
    // Callers here pass deviceName_ itself, so it is cleared last, after the comparison.
    if (device_ == 0 || device != deviceName_) return;
    // Waits for a running callback to return.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    ring_.reset();
    deviceName_.clear();
}

bool SdlMicBackend::isRecording(const std::string& device) const {
    return device_ != 0 && device == deviceName_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
}

void SdlMicBackend::callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlMicBackend*>(user);
    const int n = len / static_cast<int>(sizeof(float));
    MicRing* ring = self->ring_.get();  // set before the device opened, cleared after it closed
    if (!ring) return;
    ring->write(reinterpret_cast<const float*>(stream), n);
    self->stampVersion_.fetch_add(1, std::memory_order_acq_rel);
    self->stampWritten_.store(ring->written(), std::memory_order_release);
    self->stampSeconds_.store(AudioDevice::steadySeconds(), std::memory_order_release);
    self->stampVersion_.fetch_add(1, std::memory_order_release);
}

int64_t SdlMicBackend::sampleAtSeconds(double seconds) const {
    int64_t written = 0;
    double at = 0;
    for (;;) {
        const uint32_t v = stampVersion_.load(std::memory_order_acquire);
        if (v & 1u) continue;
        written = stampWritten_.load(std::memory_order_acquire);
        at = stampSeconds_.load(std::memory_order_acquire);
        if (stampVersion_.load(std::memory_order_relaxed) == v) break;
    }
    // The stamp marks the end of a block, so earlier times count back from it: at 48000 Hz with
    // 10240 samples written at 2.00 s, 1.99 s is sample 9760.
    return written + std::llround((seconds - at) * frequency_);
}

}  // namespace vz::platform
