/*
 * Drives the mixer from one of two sources: SDL's callback, or a thread paced by the steady clock
 * when SDL cannot start or open a device. Both call renderBlock with the stored mixer, which must
 * therefore outlive playback. Stopping ends whichever source runs, and starting does so first, so
 * the two never pull together.
 */
#include "platform/audio/sdl/SdlAudioDevice.h"

#include <chrono>
#include <string>

#include "platform/audio/Mixer.h"
#include "platform/core/Log.h"

namespace vz::platform {

SdlAudioDevice::~SdlAudioDevice() { stop(); }

bool SdlAudioDevice::start(Mixer& mixer) {
    // Assigning to silentThread_ while it is still joinable would terminate the program.
    stop();
    mixer_ = &mixer;
    silent_ = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::error(std::string("Audio: SDL audio is unavailable (") + SDL_GetError() + "); running silent");
        startSilentClock();
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = AudioFormat::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioFormat::kChannels;
    want.samples = kBlockFrames;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No format changes allowed: SDL converts to whatever the card wants behind our back.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::error(std::string("Audio: cannot open the output device (") + SDL_GetError() +
                   "); running silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        startSilentClock();
        return false;
    }
    blockFrames_ = have.samples;
    Log::info(std::string("Audio: output on ") + SDL_GetCurrentAudioDriver() + ", " +
              std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) + "-frame blocks");
    // SDL opens a device paused, so callbacks begin here, after the fields are set.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::stop() {
    if (device_ != 0) {
        // Waits for a running callback to return.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    // Cleared before the join, or the loop would never end and the join would hang.
    silentRunning_.store(false);
    if (silentThread_.joinable()) silentThread_.join();
}

void SdlAudioDevice::callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // SDL counts bytes: 4096 bytes at 8 per stereo frame are 512 frames.
    int frames = len / static_cast<int>(sizeof(float) * AudioFormat::kChannels);
    self->renderBlock(*self->mixer_, reinterpret_cast<float*>(stream), frames);
}

void SdlAudioDevice::startSilentClock() {
    silent_ = true;
    silentRunning_.store(true);
    silentThread_ = std::thread([this] {
        std::vector<float> block(static_cast<size_t>(kBlockFrames) * 2);
        using clock = std::chrono::steady_clock;
        // 512 frames at 44100 Hz give 11,609,977 ns.
        const auto period =
            std::chrono::nanoseconds(1'000'000'000LL * kBlockFrames / AudioFormat::kSampleRate);
        auto next = clock::now();
        while (silentRunning_.load()) {
            renderBlock(*mixer_, block.data(), kBlockFrames);
            // Advancing the deadline rather than sleeping a fixed time keeps mixing time from
            // adding up as drift; after a late block the next sleep is shorter.
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
}

}  // namespace vz::platform
