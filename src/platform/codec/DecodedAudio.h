#pragma once
// PCM as a decoder hands it out: interleaved signed 16-bit samples at the file's own rate and
// channel count (or at the rate/channels asked for, after conversion).
#include <cstdint>
#include <vector>

namespace vz::platform {

struct DecodedAudio {
    std::vector<int16_t> samples;  // interleaved, frames() * channels values
    int sampleRate = 0;
    int channels = 0;
    int64_t streamedFrames = 0;  // frames handed to a sink instead of kept in `samples`

    int64_t frames() const {
        return channels > 0 ? static_cast<int64_t>(samples.size()) / channels + streamedFrames : 0;
    }
    double lengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

}  // namespace vz::platform
