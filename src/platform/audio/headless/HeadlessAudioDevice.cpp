/*
 * Mixes blocks on request in the caller's thread, reusing one buffer that grows to the largest
 * block asked for.
 */
#include "platform/audio/headless/HeadlessAudioDevice.h"

#include <algorithm>

#include "platform/audio/Mixer.h"

namespace vz::platform {

HeadlessAudioDevice::HeadlessAudioDevice() : block_(4096 * 2) {}

bool HeadlessAudioDevice::start(Mixer& mixer) {
    mixer_ = &mixer;
    rendered_ = 0;
    return true;
}

std::span<const float> HeadlessAudioDevice::render(int frames) {
    // A negative count would turn into a huge size in the casts below.
    frames = std::max(frames, 0);
    if (block_.size() < static_cast<size_t>(frames) * 2) block_.resize(static_cast<size_t>(frames) * 2);
    renderInto(block_.data(), frames);
    return {block_.data(), static_cast<size_t>(frames) * 2};
}

void HeadlessAudioDevice::renderInto(float* out, int frames) {
    // Silence returns before the counter, so it does not advance rendered_.
    if (!mixer_) {
        std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
        return;
    }
    renderBlock(*mixer_, out, frames);
    rendered_ += frames;
}

}  // namespace vz::platform
