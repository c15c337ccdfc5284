#pragma once
// Decodes a whole audio file or memory buffer to interleaved int16 PCM: WAV, AIFF, Ogg Vorbis/Opus
// and FLAC through libsndfile, MP3 through libmpg123. The type is sniffed from the bytes, never
// taken from the name. Failures are logged and return nullopt. Any thread but the audio callback.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/codec/DecodedAudio.h"

namespace vz::platform {

class AudioDecoder {
public:
    // An upper bound on what one decode may produce. The lengths and rates a file's header
    // claims never size an allocation beyond it: decoding stops once the audio is longer.
    struct Limit {
        int64_t maxFrames = 0;  // 0: no bound; otherwise in frames at the rate asked for
        bool exceeded = false;  // set when decoding stopped because the audio is longer
    };
    // Sample rates outside this range are refused (a bogus header, not audio).
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 384000;

    // At the file's own rate and channel count.
    static std::optional<DecodedAudio> decodeFile(const std::string& path);
    // `label` names the buffer in log lines. `limit`, when given, counts frames at the file's rate.
    static std::optional<DecodedAudio> decodeMemory(std::span<const uint8_t> bytes, std::string_view label,
                                                    Limit* limit = nullptr);

    // Decoded, then converted to `rate` and `channels` (1 or 2) when they differ.
    static std::optional<DecodedAudio> decodeFileAs(const std::string& path, int rate, int channels);
    static std::optional<DecodedAudio> decodeMemoryAs(std::span<const uint8_t> bytes, std::string_view label,
                                                      int rate, int channels, Limit* limit = nullptr);
    // Pieces of interleaved PCM, in order.
    using Sink = std::function<void(std::span<const int16_t>)>;
    // As decodeMemoryAs, but a source that needs no conversion is handed to `sink` a piece at a
    // time as it decodes, never held whole: the result then counts it in streamedFrames and holds
    // no samples. Anything else comes back in `samples`, converted, as from decodeMemoryAs.
    static std::optional<DecodedAudio> decodeMemoryAs(std::span<const uint8_t> bytes, std::string_view label,
                                                      int rate, int channels, Limit* limit, const Sink& sink);

private:
    // `targetRate`: the rate `limit` counts in (0: the file's own). `sink`, when given, takes
    // the PCM of a source of `targetRate` and `sinkChannels` as it decodes.
    static std::optional<DecodedAudio> decodeWithSndfile(std::span<const uint8_t> bytes,
                                                         std::string_view label, int targetRate, Limit* limit,
                                                         const Sink* sink = nullptr, int sinkChannels = 0);
    static std::optional<DecodedAudio> decodeWithMpg123(std::span<const uint8_t> bytes,
                                                        std::string_view label, int targetRate, Limit* limit);
};

}  // namespace vz::platform
