#pragma once
// Decodes a whole audio file or memory buffer to interleaved int16 PCM: WAV, AIFF, Ogg Vorbis/Opus
// and FLAC through libsndfile, MP3 through libmpg123. The type is sniffed from the bytes, never
// taken from the name. Failures are logged and return nullopt. Any thread but the audio callback.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/codec/DecodedAudio.h"

namespace vz::platform {

class AudioDecoder {
public:
    // At the file's own rate and channel count.
    static std::optional<DecodedAudio> decodeFile(const std::string& path);
    // `label` names the buffer in log lines.
    static std::optional<DecodedAudio> decodeMemory(std::span<const uint8_t> bytes, std::string_view label);

    // Decoded, then converted to `rate` and `channels` (1 or 2) when they differ.
    static std::optional<DecodedAudio> decodeFileAs(const std::string& path, int rate, int channels);
    static std::optional<DecodedAudio> decodeMemoryAs(std::span<const uint8_t> bytes, std::string_view label,
                                                      int rate, int channels);

private:
    static std::optional<DecodedAudio> decodeWithSndfile(std::span<const uint8_t> bytes,
                                                         std::string_view label);
    static std::optional<DecodedAudio> decodeWithMpg123(std::span<const uint8_t> bytes,
                                                        std::string_view label);
};

}  // namespace vz::platform
