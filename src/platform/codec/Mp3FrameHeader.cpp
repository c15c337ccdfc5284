/*
 * Turns the bit fields of a frame header into rates and a byte length, and indexes a stream by
 * hopping from one header to the next by that length.
 */
#include "platform/codec/Mp3FrameHeader.h"

namespace vz::platform {

namespace {

// Indexed by the header's four bit-rate bits. parse() rejects indexes 0 and 15 before the lookup,
// so the zeros here never reach a length.
constexpr int kBitratesV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kRatesV1[3] = {44100, 48000, 32000};

}  // namespace

std::optional<Mp3FrameHeader> Mp3FrameHeader::parse(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) return std::nullopt;
    const uint8_t* b = bytes.data();
    if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0) return std::nullopt;
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    Mp3FrameHeader h;
    h.mpegVersion = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.bitrateKbps = h.mpegVersion == 1 ? kBitratesV1[bitrateIndex] : kBitratesV2[bitrateIndex];
    // MPEG 2 halves the MPEG-1 rate and 2.5 quarters it: 44100, 22050, 11025.
    h.sampleRate = kRatesV1[rateIndex] / (h.mpegVersion == 1 ? 1 : h.mpegVersion == 2 ? 2 : 4);
    h.padding = (b[2] >> 1) & 1;
    h.channelMode = b[3] >> 6;
    h.modeExtension = (b[3] >> 4) & 3;
    h.samplesPerFrame = h.mpegVersion == 1 ? 1152 : 576;
    const int slotFactor = h.mpegVersion == 1 ? 144000 : 72000;
    // The factor is samples per frame / 8 * 1000. At 256 kbit/s and 44100 Hz, 144000 * 256 / 44100
    // gives 835 bytes, or 836 with the padding byte.
    h.length = static_cast<size_t>(slotFactor * h.bitrateKbps / h.sampleRate) + (h.padding ? 1 : 0);
    const bool mono = h.channelMode == 3;
    h.sideInfoSize = h.mpegVersion == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return h;
}

std::optional<std::vector<size_t>> Mp3FrameHeader::walk(std::span<const uint8_t> stream) {
    std::vector<size_t> offsets;
    // Frames of 256 kbit/s at 44100 Hz are about 836 bytes.
    offsets.reserve(stream.size() / 700 + 1);
    size_t at = 0;
    while (at < stream.size()) {
        const auto h = parse(stream.subspan(at));
        // An accepted header has a nonzero length, so the loop always moves on. An empty stream
        // gives an empty list, not nullopt.
        if (!h || h->length > stream.size() - at) return std::nullopt;
        offsets.push_back(at);
        at += h->length;
    }
    return offsets;
}

void Mp3FrameHeader::setModeExtension(uint8_t* header, int modeExtension) {
    // The mask 0xcf clears bits 4 and 5 alone; the channel mode above and the flags below keep
    // their values.
    header[3] = static_cast<uint8_t>((header[3] & 0xcf) | ((modeExtension & 3) << 4));
}

}  // namespace vz::platform
