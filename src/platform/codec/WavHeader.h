#pragma once
// The one WAV layout the app writes and reads: 16-bit PCM, canonical 44-byte header ("RIFF",
// "WAVE", a 16-byte "fmt " chunk, "data"), little-endian, nothing else. Pure functions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/core/Result.h"

namespace vz::platform {

struct WavHeader {
    static constexpr size_t kSize = 44;

    int sampleRate = 44100;
    int channels = 2;
    int bitsPerSample = 16;
    uint32_t dataBytes = 0;

    // The 44 bytes of this header (RIFF size = 36 + dataBytes, byte rate, block align).
    std::array<uint8_t, kSize> bytes() const;
    // Parses the 44 bytes at the start of a file; fails when they are not a canonical 16-bit PCM
    // header (the message names what differs).
    static Result<WavHeader> parse(std::span<const uint8_t> head);

    // One float sample as stored: clamped to -1...1, times 32767 in single precision, truncated
    // toward zero. NaN is stored as 0.
    static int16_t toPcm16(float sample);
    // `in` converted, little-endian, into `out` (2 bytes per sample; out holds 2 * in.size()).
    static void toPcm16Bytes(std::span<const float> in, uint8_t* out);
};

}  // namespace vz::platform
