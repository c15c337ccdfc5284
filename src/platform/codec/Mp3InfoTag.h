#pragma once
// The info tag frame LAME puts in front of an MP3 stream (Xing header and LAME extension): how
// many frames and bytes follow, a 100-entry seek table, the encoder delay and padding that let a
// decoder trim the stream to the input's exact length, and two CRC-16s. rewrite() fills those
// fields in for a stream other than the one the tag's encoder made (frames joined from several
// encoders), the same way LAME computes them. Pure functions.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace vz::platform {

class Mp3InfoTag {
public:
    struct Stream {
        std::vector<int> frameKbps;  // bit rate of every audio frame, in order
        uint64_t audioBytes = 0;     // bytes of the audio frames (the tag frame not included)
        uint16_t audioCrc = 0;       // crc16 of those bytes
        int64_t inputFrames = 0;     // sample frames of the input
        int encoderDelay = 0;        // samples in front of the input (576)
        int samplesPerFrame = 1152;
        int lastModeExtension = 0;  // the mode extension bits of the last audio frame
    };

    // Rewrites the fields of `tag` (a whole LAME info tag frame) for `stream`. Fails when `tag` is
    // not such a frame.
    static Result<void> rewrite(std::span<uint8_t> tag, const Stream& stream);
    // CRC-16 with the polynomial x^16 + x^15 + x^2 + 1, bit-reversed, as the LAME tag uses it.
    static uint16_t crc16(std::span<const uint8_t> bytes, uint16_t crc = 0);
};

}  // namespace vz::platform
