#pragma once
// Output backend contract. A device pulls blocks from the Mixer on its own audio thread (SDL) or
// on the caller's thread (headless). start/stop and the queries are for the main thread; the
// RMS meter is updated on the audio thread and may be read from any thread.
#include <atomic>
#include <cstdint>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/RmsMeter.h"

namespace vz::platform {

class Mixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Begins pulling `mixer`. False when no real output could be opened: the failure is logged
    // and the device keeps time silently (the transport still moves), so callers need not care.
    virtual bool start(Mixer& mixer) = 0;
    // Stops pulling; returns once no block is being rendered. Safe to call twice.
    virtual void stop() = 0;
    // True while blocks are pulled (a silent fallback counts: it pulls too).
    virtual bool isPulling() const = 0;
    virtual const char* name() const = 0;
    // True where blocks are pulled on a clock of their own (a sound card's thread), which must
    // never wait; false where the caller pulls them (headless), who may be held back instead.
    virtual bool realTime() const { return true; }
    // The rate blocks are rendered at; the engine always mixes at 44100.
    virtual int sampleRate() const { return AudioFormat::kSampleRate; }

    // RMS of the last second rendered, both channels together.
    float lastSecondRms() const { return meter_.rms(); }

    // The audio clock that output and microphone share: seconds at which output frame `frame`
    // (as Mixer::renderedFrames counts) was or will be handed to the device, extrapolated from
    // the latest block. Any thread. The real device uses steadySeconds(); headless, frames are time.
    virtual double secondsOfOutputFrame(int64_t frame) const;
    // Frames between a frame handed over and its sound leaving the device, as it reports them.
    virtual int outputLatencyFrames() const { return 0; }
    // The monotonic clock real devices stamp their blocks with.
    static double steadySeconds();

protected:
    // Audio thread: one block from the mixer, measured and stamped on the audio clock.
    void renderBlock(Mixer& mixer, float* out, int frames);

    RmsMeter meter_{AudioFormat::kSampleRate};

private:
    // The latest block's first frame and its time (a seqlock: odd while being written).
    std::atomic<uint32_t> stampVersion_{0};
    std::atomic<int64_t> stampFrame_{0};
    std::atomic<double> stampSeconds_{0};
    int64_t framesRendered_ = 0;  // audio thread
};

}  // namespace vz::platform
