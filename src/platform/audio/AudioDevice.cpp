#include "platform/audio/AudioDevice.h"

#include "platform/audio/Mixer.h"

namespace vz::platform {

void AudioDevice::renderBlock(Mixer& mixer, float* out, int frames) {
    mixer.render(out, frames);
    meter_.add(out, frames);
}

}  // namespace vz::platform
