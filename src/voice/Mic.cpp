/*
 * Runs one microphone capture at a time and cuts its looping ring into equal chunks.
 * StartRecording opens the ring and starts ReadRawAudio, which once per frame hands on the chunks
 * that are complete. A requested stop, a vanished device and an overrun ring end in finish, which
 * releases the capture, records the reason and raises OnStopRecording.
 */
#include "voice/Mic.h"

#include "platform/core/Log.h"
#include "platform/mic/MicRing.h"
#include "platform/mic/Microphone.h"

namespace vz::comp {

using namespace platform;

Mic* Mic::I = nullptr;

void Mic::awake() {
    I = this;
    CurrentDeviceIndex = 0;
}

void Mic::onDestroy() {
    StopRecording();
    if (I == this) I = nullptr;
}

std::vector<std::string> Mic::Devices() const { return Microphone::devices(); }

std::string Mic::CurrentDeviceName() const {
    const auto list = Devices();
    if (CurrentDeviceIndex < 0 || static_cast<size_t>(CurrentDeviceIndex) >= list.size()) return {};
    return list[static_cast<size_t>(CurrentDeviceIndex)];
}

bool Mic::StartRecording(int frequency, int sampleLen) {
    StopRecording();
    const std::string device = CurrentDeviceName();
    if (device.empty()) {
        Log::error("Mic: no microphone to record from");
        return false;
    }
    // A chunk must hold at least one sample: 10 ms at 50 Hz gives 500 / 1000 = 0 and is refused.
    // With an empty chunk the read position would not advance and the reading loop would spin.
    if (frequency <= 0 || sampleLen <= 0 || static_cast<int64_t>(sampleLen) * frequency / 1000 < 1) {
        Log::error("Mic: cannot record chunks of " + std::to_string(sampleLen) + " ms at " +
                   std::to_string(frequency) + " Hz");
        return false;
    }
    std::shared_ptr<MicRing> ring = Microphone::start(device, 1, frequency);
    if (!ring) return false;  // logged by the platform
    frequency_ = frequency;
    sampleDurationMs_ = sampleLen;
    isRecording_ = true;
    device_ = device;
    clip_ = std::move(ring);
    // Samples() returns one chunk of silence until the first delivery: 100 ms at 44100 Hz makes
    // 4410 zeros.
    firstSamples_.assign(static_cast<size_t>(SamplesLen()), 0.0f);
    temp_.assign(firstSamples_.size(), 0.0f);
    samples_ = &firstSamples_;
    m_SampleCount = 0;
    readAbsPos_ = 0;
    lastStopReason_ = StopReason::Requested;
    const uint64_t gen = ++generation_;
    loop_ = startRoutine(ReadRawAudio(gen));
    OnStartRecording.dispatch();
    return true;
}

void Mic::StopRecording() {
    if (!isRecording_) return;
    finish(Microphone::isRecording(device_) ? StopReason::Requested : StopReason::DeviceLost);
}

void Mic::finish(StopReason reason) {
    // Cleared before OnStopRecording is raised, so a handler that calls StopRecording again
    // returns at once instead of ending the recording twice.
    isRecording_ = false;
    ++generation_;  // the reading loop delivers nothing more
    if (loop_) stopRoutine(loop_);
    loop_ = 0;
    Microphone::end(device_);
    clip_.reset();
    lastStopReason_ = reason;
    if (reason == StopReason::DeviceLost)
        Log::warning("Mic: \"" + device_ + "\" stopped capturing by itself");
    else if (reason == StopReason::Overrun)
        Log::warning("Mic: the capture ring was overrun; the recording ends at chunk " +
                     std::to_string(m_SampleCount));
    OnStopRecording.dispatch();
}

Routine Mic::ReadRawAudio(uint64_t generation) {
    readAbsPos_ = 0;
    // Positions come from the ring's absolute counter, which does not lose revolutions however
    // long a frame takes.
    while (clip_ && generation == generation_) {
        if (!Microphone::isRecording(device_)) {
            finish(StopReason::DeviceLost);
            co_return;
        }
        // Tested again after each dispatch, because a handler may stop the recording, which
        // empties clip_, or start another, which changes the generation.
        while (clip_ && generation == generation_) {
            const int64_t absWrite = clip_->written();
            // With 4410-sample chunks and 10000 samples written, the chunks ending at 4410 and
            // 8820 go out now and the one ending at 13230 waits for a later frame.
            const int64_t chunkEnd = readAbsPos_ + static_cast<int64_t>(temp_.size());
            // Held back until the writer is strictly past the chunk's last sample.
            if (chunkEnd >= absWrite) break;
            if (clip_->overrun(readAbsPos_)) {
                finish(StopReason::Overrun);
                co_return;
            }
            clip_->read(temp_.data(), static_cast<int>(temp_.size()), readAbsPos_);
            // The writer may have come round over what was just read.
            if (clip_->overrun(readAbsPos_)) {
                finish(StopReason::Overrun);
                co_return;
            }
            samples_ = &temp_;
            ++m_SampleCount;
            readAbsPos_ = chunkEnd;
            OnSampleReady.dispatch(m_SampleCount, *samples_);
        }
        co_await NextFrame{};
    }
}

}  // namespace vz::comp
