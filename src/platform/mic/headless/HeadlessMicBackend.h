#pragma once
// A deterministic microphone for tests and headless sessions. It captures in step with the audio
// output: as a final-mix tap it writes as many samples per mixed block as the block has frames
// (install it with AudioEngine::addFinalMixTap), or pump(n) writes n samples by hand. What it
// hears is a tone, a WAV file (from its start at each capture, then silence), the final mix
// itself delayed by a given time (a speaker heard by the microphone), or nothing at all: with
// kind None it lists no device. Headless, output frames are the clock, so its samples sit on
// the same clock as the output (MicBackend::sampleAtSeconds).
//
// Threads: onFinalMix runs on whichever thread renders audio and never blocks or allocates;
// pump and the test hooks run on that same thread; the rest is main thread.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/FinalMixTap.h"
#include "platform/mic/MicBackend.h"

namespace vz::platform {

struct HeadlessMicSource {
    enum class Kind { None, Tone, File, Loopback };
    Kind kind = Kind::None;
    std::string file;         // Kind::File: a WAV (or any decodable) file, taken as mono 44100 Hz
    int loopbackDelayMs = 0;  // Kind::Loopback
    float toneHz = 440.0f;    // Kind::Tone
    float toneLevel = 0.25f;
};

class HeadlessMicBackend : public MicBackend, public FinalMixTap {
public:
    static constexpr const char* kDeviceName = "Headless microphone";

    explicit HeadlessMicBackend(HeadlessMicSource source);
    ~HeadlessMicBackend() override;

    const char* name() const override { return "headless"; }
    std::vector<std::string> devices() override;
    std::shared_ptr<MicRing> start(const std::string& device, int seconds, int frequency) override;
    void end(const std::string& device) override;
    bool isRecording(const std::string& device) const override;
    bool hasRecordPermission() const override { return permission_; }
    void requestRecordPermission() override { permission_ = permission_ || grantOnRequest_; }
    bool isHeadsetConnected() const override { return headset_; }
    int64_t sampleAtSeconds(double seconds) const override;

    // Audio side: one mixed block heard (and, looped back, delayed) by the microphone.
    void onFinalMix(const float* samples, int frames, int channels) override;
    // Captures `frames` samples of the source without a mixed block (loopback hears silence).
    void pump(int frames);
    // Before it hears its first block: the output frame that block starts at, so that its stamps
    // sit on the output's clock (AudioDevice::secondsOfOutputFrame of the headless device).
    void alignToOutputFrame(int64_t frame) { framesSeen_ = frame; }

    // Test hooks. unplug: the device goes away (it stops capturing and leaves the list).
    void unplug();
    void setPermission(bool granted, bool grantedOnRequest);
    void setHeadset(bool connected) { headset_ = connected; }
    const HeadlessMicSource& source() const { return source_; }
    // False when the file of a File source could not be read (logged; it captures silence).
    bool sourceReady() const { return sourceReady_; }

private:
    void capture(const float* mix, int frames, int channels);
    float nextSample(const float* mix, int frame, int channels);

    HeadlessMicSource source_;
    bool sourceReady_ = true;
    std::vector<float> file_;   // mono samples of a File source
    std::vector<float> delay_;  // Loopback: circular delay line
    size_t delayAt_ = 0;
    double phase_ = 0;
    size_t fileAt_ = 0;
    std::vector<float> block_;  // reused for each captured piece

    std::shared_ptr<MicRing> ring_;          // main thread's hold on the running capture
    std::atomic<MicRing*> active_{nullptr};  // what the audio side writes into
    std::atomic<bool> busy_{false};
    std::atomic<bool> unplugged_{false};
    std::atomic<bool> restart_{false};  // a new capture: the file plays from its start again
    bool permission_ = true, grantOnRequest_ = true, headset_ = false;

    // Audio clock stamp: frames heard so far and samples written by then (a seqlock).
    std::atomic<uint32_t> stampVersion_{0};
    std::atomic<int64_t> stampFrames_{0};
    std::atomic<int64_t> stampWritten_{0};
    int64_t framesSeen_ = 0;  // audio side
};

}  // namespace vz::platform
