#pragma once
// The one component that talks to the platform microphone. It captures into a one-second looping
// ring and hands the audio on in chunks of a fixed duration, as mono float samples, through three
// events. It knows nothing of files, the grid or the timeline.
//
// Chunks are cut from the ring's absolute sample counter, so a frame that stalls for longer than
// the ring lasts loses nothing as long as the writer has not come round to the unread samples;
// when it has, the recording ends (reason Overrun) instead of delivering overwritten audio. A
// device that stops capturing by itself (unplugged) ends the recording too (reason DeviceLost):
// both raise OnStopRecording like a requested stop, with `lastStopReason` saying why.
//
// Within one recording every OnSampleReady passes the same buffer, refilled for each chunk: a
// receiver that keeps samples copies them before it returns. Main thread only: the reading loop
// runs once per frame and every handler runs synchronously on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class MicRing;
}

namespace vz::comp {

class Mic : public platform::Component {
public:
    static Mic* I;

    enum class StopReason { Requested, DeviceLost, Overrun };

    // True from StartRecording until the recording ends.
    bool IsRecording() const { return isRecording_; }
    int Frequency() const { return frequency_; }
    // The chunk most recently delivered (the reading loop's buffer after the first chunk).
    const std::vector<float>& Samples() const { return *samples_; }
    int SampleDurationMS() const { return sampleDurationMs_; }
    // SampleDurationMS x Frequency / 1000, truncated.
    int SamplesLen() const { return sampleDurationMs_ * frequency_ / 1000; }
    // The platform's capture ring while recording; null while idle.
    const std::shared_ptr<platform::MicRing>& Clip() const { return clip_; }
    std::vector<std::string> Devices() const;
    int CurrentDeviceIndex = 0;
    // Empty when the platform lists no device at that index.
    std::string CurrentDeviceName() const;
    // Chunks delivered since the last start.
    int sampleCount() const { return m_SampleCount; }
    // Why the last recording ended.
    StopReason lastStopReason() const { return lastStopReason_; }
    // Absolute ring sample at which the next chunk starts (samples delivered so far).
    int64_t readPosition() const { return readAbsPos_; }

    platform::Signal<> OnStartRecording;
    platform::Signal<int, const std::vector<float>&> OnSampleReady;
    platform::Signal<> OnStopRecording;

    // Ends a running recording first, then captures from CurrentDeviceName at `frequency` Hz,
    // delivering chunks of `sampleLen` ms. False, with nothing started and no event, when there
    // is no microphone or the platform cannot capture (logged).
    bool StartRecording(int frequency, int sampleLen);
    // Ends the recording: the platform capture stops, the ring is released, OnStopRecording is
    // raised. Nothing while idle. A device that already stopped by itself still ends the
    // recording here (reason DeviceLost), so that IsRecording never stays true without a capture.
    void StopRecording();

    void awake() override;
    void onDestroy() override;

private:
    platform::Routine ReadRawAudio(uint64_t generation);
    void finish(StopReason reason);

    bool isRecording_ = false;
    int frequency_ = 0;
    int sampleDurationMs_ = 0;
    std::vector<float> firstSamples_;
    std::vector<float> temp_;
    const std::vector<float>* samples_ = &firstSamples_;
    std::shared_ptr<platform::MicRing> clip_;
    std::string device_;  // the device the running recording captures from
    int m_SampleCount = 0;
    int64_t readAbsPos_ = 0;
    uint64_t generation_ = 0;  // bumped by each start and stop; a loop of an older one ends
    platform::RoutineId loop_ = 0;
    StopReason lastStopReason_ = StopReason::Requested;
};

}  // namespace vz::comp
