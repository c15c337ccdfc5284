#pragma once
// PCM held in memory as an encoder's source: interleaved 16-bit samples, owned.
#include <vector>

#include "platform/codec/PcmSource.h"

namespace vz::platform {

class MemoryPcm : public PcmSource {
public:
    MemoryPcm(std::vector<int16_t> samples, int channels, int sampleRate);

    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }
    int64_t frames() const override { return frames_; }
    Result<void> readFrames(int64_t first, int64_t count, int16_t* out) const override;
    const std::vector<int16_t>& samples() const { return samples_; }

private:
    std::vector<int16_t> samples_;
    int channels_;
    int sampleRate_;
    int64_t frames_;
};

}  // namespace vz::platform
