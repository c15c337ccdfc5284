#include "voice/VoiceAlignment.h"

#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioEngine.h"
#include "platform/mic/Microphone.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Engine.h"

namespace vz::comp {

using namespace platform;

std::optional<int64_t> VoiceAlignment::micSampleOfOutputFrame(int64_t outputFrame, bool withCalibration) {
    AudioDevice& out = Engine::instance().audio().device();
    MicBackend& mic = Microphone::backend();
    // The final mix leaves the mixer late by the limiter's look-ahead, then the device's latency.
    const int latency = out.outputLatencyFrames() + Engine::instance().audio().mixer().latencyFrames();
    const double heardAt =
        out.secondsOfOutputFrame(outputFrame) + static_cast<double>(latency) / AudioFormat::kSampleRate;
    int64_t sample = mic.sampleAtSeconds(heardAt) + mic.inputLatencyFrames();
    if (withCalibration) sample += calibratedDelaySamples();
    return sample;
}

int64_t VoiceAlignment::calibratedDelaySamples() {
    // A stored 40 ms gives 40 x 44100 / 1000 = 1764 samples.
    return std::llround(Prefs::getFloat(DELAY_PREF_KEY, 0) * AudioFormat::kSampleRate / 1000.0);
}

bool VoiceAlignment::isCalibrated() { return Prefs::hasKey(DELAY_PREF_KEY); }

void VoiceAlignment::storeCalibratedDelayMs(double ms) {
    Prefs::setFloat(DELAY_PREF_KEY, static_cast<float>(ms));
    Prefs::save();
}

}  // namespace vz::comp
