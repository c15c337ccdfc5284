#pragma once
// The sound card through SDL2: 44100 Hz float stereo, 512-frame blocks pulled on SDL's audio
// thread. When SDL cannot open an output the error is logged and a silent clock thread pulls
// the mixer at the same pace instead, so playback keeps time without sound.
#include <SDL.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace vz::platform {

class SdlAudioDevice : public AudioDevice {
public:
    static constexpr int kBlockFrames = 512;

    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;

    bool start(Mixer& mixer) override;
    void stop() override;
    bool isPulling() const override { return device_ != 0 || silentRunning_.load(); }
    const char* name() const override { return silent_ ? "silent" : "sdl"; }
    // True when start fell back to the silent clock.
    bool isSilent() const { return silent_; }
    // Frames per callback SDL granted (512 unless the driver insists on less).
    int blockFrames() const { return blockFrames_; }
    // The block SDL holds between our callback and the speaker.
    int outputLatencyFrames() const override { return blockFrames_; }

private:
    static void callback(void* user, Uint8* stream, int len);
    void startSilentClock();

    Mixer* mixer_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    bool silent_ = false;
    int blockFrames_ = kBlockFrames;
    std::atomic<bool> silentRunning_{false};
    std::thread silentThread_;
};

}  // namespace vz::platform
