#include "platform/codec/AudioFileType.h"

#include <cstring>

namespace vz::platform {

namespace {

bool startsWith(std::span<const uint8_t> b, size_t at, const char* tag) {
    size_t n = std::strlen(tag);
    return b.size() >= at + n && std::memcmp(b.data() + at, tag, n) == 0;
}

// An MPEG audio frame header: 11 sync bits, a real version, layer, bit rate and sample rate.
bool isMpegFrameHeader(std::span<const uint8_t> b, size_t at) {
    if (b.size() < at + 4) return false;
    uint8_t b1 = b[at + 1], b2 = b[at + 2];
    if (b[at] != 0xFF || (b1 & 0xE0) != 0xE0) return false;
    if (((b1 >> 3) & 3) == 1) return false;  // reserved version
    if (((b1 >> 1) & 3) == 0) return false;  // reserved layer
    if ((b2 >> 4) == 15) return false;       // bad bit rate
    if (((b2 >> 2) & 3) == 3) return false;  // reserved sample rate
    return true;
}

}  // namespace

AudioFileType sniffAudioFileType(std::span<const uint8_t> head) {
    if (startsWith(head, 0, "RIFF") && startsWith(head, 8, "WAVE")) return AudioFileType::Wav;
    if (startsWith(head, 0, "RF64") && startsWith(head, 8, "WAVE")) return AudioFileType::Wav;
    if (startsWith(head, 0, "FORM") && (startsWith(head, 8, "AIFF") || startsWith(head, 8, "AIFC")))
        return AudioFileType::Aiff;
    if (startsWith(head, 0, "OggS")) return AudioFileType::Ogg;
    if (startsWith(head, 0, "fLaC")) return AudioFileType::Flac;
    size_t at = 0;
    if (startsWith(head, 0, "ID3") && head.size() >= 10) {
        // Tag size: four 7-bit bytes, plus a 10-byte footer when flagged.
        size_t size = (size_t(head[6] & 0x7F) << 21) | (size_t(head[7] & 0x7F) << 14) |
                      (size_t(head[8] & 0x7F) << 7) | size_t(head[9] & 0x7F);
        at = 10 + size + ((head[5] & 0x10) ? 10 : 0);
        if (head.size() < at + 4) return AudioFileType::Mp3;  // tag longer than what we were given
        if (startsWith(head, at, "fLaC")) return AudioFileType::Flac;
    }
    if (isMpegFrameHeader(head, at)) return AudioFileType::Mp3;
    return AudioFileType::Unknown;
}

const char* audioFileTypeName(AudioFileType type) {
    switch (type) {
        case AudioFileType::Wav:
            return "WAV";
        case AudioFileType::Aiff:
            return "AIFF";
        case AudioFileType::Ogg:
            return "Ogg";
        case AudioFileType::Flac:
            return "FLAC";
        case AudioFileType::Mp3:
            return "MP3";
        case AudioFileType::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace vz::platform
