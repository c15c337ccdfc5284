#pragma once
// The microphone through SDL2 capture: the capture devices SDL lists, one opened at a time as
// mono float at the asked rate (SDL converts from what the card gives), its blocks written into
// the MicRing on SDL's capture thread and stamped on AudioDevice::steadySeconds(), the clock the
// SDL output stamps its blocks with. A device that goes away (unplugged) stops by itself: SDL
// then reports it stopped and isRecording turns false. The desktop asks no record permission and
// cannot tell a headset. Main thread only, except the callback.
#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/mic/MicBackend.h"

namespace vz::platform {

class SdlMicBackend : public MicBackend {
public:
    static constexpr int kBlockFrames = 512;

    SdlMicBackend() = default;
    ~SdlMicBackend() override;

    const char* name() const override { return "sdl"; }
    std::vector<std::string> devices() override;
    std::shared_ptr<MicRing> start(const std::string& device, int seconds, int frequency) override;
    void end(const std::string& device) override;
    bool isRecording(const std::string& device) const override;
    int64_t sampleAtSeconds(double seconds) const override;
    // The block SDL holds before handing it over.
    int inputLatencyFrames() const override { return blockFrames_; }
#ifdef __EMSCRIPTEN__
    // A browser asks the user (getUserMedia) and remembers the answer (web/SdlMicPermission.cpp).
    bool hasRecordPermission() const override;
    void requestRecordPermission() override;
#endif

private:
    static void callback(void* user, Uint8* stream, int len);
    bool initSubsystem();

    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::string deviceName_;
    int frequency_ = 44100;
    int blockFrames_ = kBlockFrames;
    std::shared_ptr<MicRing> ring_;

    // The latest block's end (samples written by then) and its time: a seqlock, odd while written.
    std::atomic<uint32_t> stampVersion_{0};
    std::atomic<int64_t> stampWritten_{0};
    std::atomic<double> stampSeconds_{0};
};

}  // namespace vz::platform
