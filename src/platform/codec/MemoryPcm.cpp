#include "platform/codec/MemoryPcm.h"

#include <algorithm>

namespace vz::platform {

MemoryPcm::MemoryPcm(std::vector<int16_t> samples, int channels, int sampleRate)
    : samples_(std::move(samples)),
      channels_(std::max(1, channels)),
      sampleRate_(sampleRate),
      frames_(static_cast<int64_t>(samples_.size()) / channels_) {}

Result<void> MemoryPcm::readFrames(int64_t first, int64_t count, int16_t* out) const {
    if (first < 0 || count < 0 || first + count > frames_)
        return Failure::of("read outside the PCM in memory");
    const auto from = samples_.begin() + first * channels_;
    std::copy(from, from + count * channels_, out);
    return {};
}

}  // namespace vz::platform
