#include "platform/audio/AudioDevice.h"

#include <chrono>

#include "platform/audio/Mixer.h"

namespace vz::platform {

double AudioDevice::steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void AudioDevice::renderBlock(Mixer& mixer, float* out, int frames) {
    stampVersion_.fetch_add(1, std::memory_order_acq_rel);
    // Release stores and acquire loads instead of a fence: the same order, and one that
    // ThreadSanitizer can follow (it does not model fences).
    stampFrame_.store(framesRendered_, std::memory_order_release);
    stampSeconds_.store(steadySeconds(), std::memory_order_release);
    stampVersion_.fetch_add(1, std::memory_order_release);
    mixer.render(out, frames);
    framesRendered_ += frames;
    meter_.add(out, frames);
}

double AudioDevice::secondsOfOutputFrame(int64_t frame) const {
    int64_t at = 0;
    double seconds = 0;
    for (;;) {
        const uint32_t v = stampVersion_.load(std::memory_order_acquire);
        if (v & 1u) continue;
        at = stampFrame_.load(std::memory_order_acquire);
        seconds = stampSeconds_.load(std::memory_order_acquire);
        if (stampVersion_.load(std::memory_order_relaxed) == v) break;
    }
    return seconds + static_cast<double>(frame - at) / AudioFormat::kSampleRate;
}

}  // namespace vz::platform
