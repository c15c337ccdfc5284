#pragma once
// Interleaved 16-bit PCM that an encoder reads by position: a WAV file, a buffer in memory, or
// samples made on demand. Reads are positional and const, so several threads may read different
// ranges of one source at once.
#include <cstdint>

#include "platform/core/Result.h"

namespace vz::platform {

class PcmSource {
public:
    virtual ~PcmSource() = default;

    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual int64_t frames() const = 0;
    // Reads `count` frames starting at frame `first` into `out` (count * channels() samples).
    // Fails when the range is outside the source or the read fails.
    virtual Result<void> readFrames(int64_t first, int64_t count, int16_t* out) const = 0;
};

}  // namespace vz::platform
