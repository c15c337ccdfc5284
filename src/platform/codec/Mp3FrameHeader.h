#pragma once
// The 4-byte header of one MPEG audio Layer III frame: what it says about the frame (bit rate,
// rate, length, channel mode) and a walk over a stream of whole frames. Pure functions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vz::platform {

struct Mp3FrameHeader {
    int mpegVersion = 1;  // 1, 2, or 25 for MPEG 2.5
    int bitrateKbps = 0;
    int sampleRate = 0;
    bool padding = false;
    int channelMode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int modeExtension = 0;
    size_t length = 0;  // bytes of the whole frame, header included
    int samplesPerFrame = 0;
    size_t sideInfoSize = 0;  // bytes between the header and the main data

    // Nullopt unless `bytes` starts with a valid Layer III header (free format not accepted).
    static std::optional<Mp3FrameHeader> parse(std::span<const uint8_t> bytes);
    // The offset of every frame of a stream made of whole frames only, and nullopt when a
    // header is invalid or the last frame is cut short.
    static std::optional<std::vector<size_t>> walk(std::span<const uint8_t> stream);
    // The mode extension bits of the header at `header` set to `modeExtension`.
    static void setModeExtension(uint8_t* header, int modeExtension);
};

}  // namespace vz::platform
