#pragma once
// Microphone backend contract: the device list, capture of one device into a looping MicRing,
// the record permission, the headset, and where captured samples sit on the audio clock that the
// output device shares (AudioDevice::secondsOfOutputFrame), so that a recording can be lined up
// with what was heard. Backends: sdl/ (SDL2 capture) and headless/ (a file, a tone, the final mix
// looped back, or no microphone at all). Main thread only unless a member says otherwise.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vz::platform {

class MicRing;

class MicBackend {
public:
    virtual ~MicBackend() = default;
    virtual const char* name() const = 0;

    // Names of the capture devices; empty when there is no microphone.
    virtual std::vector<std::string> devices() = 0;
    // Starts capturing `device` into a new ring of `seconds` x `frequency` samples; null when it
    // cannot (no such device, the device refused; logged). One capture at a time: a running one
    // is ended first.
    virtual std::shared_ptr<MicRing> start(const std::string& device, int seconds, int frequency) = 0;
    // Ends the capture of `device`; the ring keeps what was written.
    virtual void end(const std::string& device) = 0;
    // True while `device` captures. Turns false by itself when the device stops (unplugged).
    virtual bool isRecording(const std::string& device) const = 0;

    // The platform's record permission.
    virtual bool hasRecordPermission() const { return true; }
    virtual void requestRecordPermission() {}
    // A headset (headphones with or without a microphone) is connected.
    virtual bool isHeadsetConnected() const { return false; }

    // The absolute sample index (MicRing::written() counting) that the capture reaches at time
    // `seconds` of the audio clock, extrapolated from the latest block; 0 before any block.
    virtual int64_t sampleAtSeconds(double seconds) const = 0;
    // Samples between a sound reaching the microphone and its arrival in the ring, as reported.
    virtual int inputLatencyFrames() const { return 0; }
};

}  // namespace vz::platform
