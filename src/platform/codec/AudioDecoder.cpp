#include "platform/codec/AudioDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/codec/AudioFileType.h"
#include "platform/codec/Mp3StreamDecoder.h"
#include "platform/codec/Resampler.h"
#include "platform/core/Log.h"

namespace vz::platform {

namespace {

// libsndfile virtual I/O over a read-only memory buffer.
struct MemoryReader {
    // Not owned: the caller's bytes must stay in place until the SNDFILE is closed.
    std::span<const uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size());
}

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    sf_count_t base = whence == SEEK_CUR ? r->pos : whence == SEEK_END ? memLength(user) : 0;
    sf_count_t to = base + offset;
    // Seeking exactly to the end is allowed. A refused seek leaves pos untouched, so pos stays
    // within 0 and the length, which memRead relies on for its copy.
    if (to < 0 || to > memLength(user)) return -1;
    r->pos = to;
    return r->pos;
}

sf_count_t memRead(void* out, sf_count_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    // Near the end the read is cut short: with 10 bytes left and 4096 asked for, 10 are copied; at
    // the end the result is 0.
    sf_count_t n = std::clamp<sf_count_t>(memLength(user) - r->pos, 0, count);
    std::memcpy(out, r->bytes.data() + r->pos, static_cast<size_t>(n));
    r->pos += n;
    return n;
}

// Fills the write slot of the callback table; the file is opened for reading only.
sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memTell(void* user) { return static_cast<MemoryReader*>(user)->pos; }

std::string labelled(std::string_view label, const std::string& what) {
    return "Audio decode (" + std::string(label) + "): " + what;
}

// Room reserved up front from a header's length claim, at most (about six minutes of audio):
// past it the buffer grows as audio actually arrives.
constexpr int64_t kMaxReserveFrames = int64_t{1} << 24;

// The limit in frames at `sourceRate`; 0 when there is none.
int64_t sourceFrameLimit(const AudioDecoder::Limit* limit, int sourceRate, int targetRate) {
    // A nonzero result therefore implies that limit is not null, which the decoders rely on when
    // they set exceeded.
    if (!limit || limit->maxFrames <= 0) return 0;
    if (targetRate <= 0 || targetRate == sourceRate) return limit->maxFrames;
    // maxFrames counts frames at the target rate. A limit of 44100 at 44100 Hz allows a 48000 Hz
    // source 48000 frames, plus one for rounding: 48001.
    const double scaled = static_cast<double>(limit->maxFrames) * sourceRate / targetRate;
    return static_cast<int64_t>(std::ceil(scaled)) + 1;
}

bool rateUsable(int rate) {
    return rate >= AudioDecoder::kMinSampleRate && rate <= AudioDecoder::kMaxSampleRate;
}

}  // namespace

std::optional<DecodedAudio> AudioDecoder::decodeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error(labelled(path, "cannot open the file"));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal here; bad() singles out a real read failure, which
    // would otherwise pass a truncated file on as complete.
    if (in.bad()) {
        Log::error(labelled(path, "read error"));
        return std::nullopt;
    }
    return decodeMemory(bytes, path);
}

std::optional<DecodedAudio> AudioDecoder::decodeMemory(std::span<const uint8_t> bytes, std::string_view label,
                                                       Limit* limit) {
    // Rate 0 skips the conversion, so the source's own rate and channels are kept.
    return decodeMemoryAs(bytes, label, 0, 0, limit);
}

std::optional<DecodedAudio> AudioDecoder::decodeFileAs(const std::string& path, int rate, int channels) {
    auto decoded = decodeFile(path);
    if (!decoded) return std::nullopt;
    if (decoded->sampleRate == rate && decoded->channels == channels) return decoded;
    return Resampler::convert(*decoded, rate, channels);
}

std::optional<DecodedAudio> AudioDecoder::decodeMemoryAs(std::span<const uint8_t> bytes,
                                                         std::string_view label, int rate, int channels,
                                                         Limit* limit) {
    return decodeMemoryAs(bytes, label, rate, channels, limit, Sink{});
}

std::optional<DecodedAudio> AudioDecoder::decodeMemoryAs(std::span<const uint8_t> bytes,
                                                         std::string_view label, int rate, int channels,
                                                         Limit* limit, const Sink& sink) {
    if (limit) limit->exceeded = false;
    std::optional<DecodedAudio> decoded;
    switch (sniffAudioFileType(bytes)) {
        case AudioFileType::Mp3:
            decoded = decodeWithMpg123(bytes, label, rate, limit);
            break;
        case AudioFileType::Wav:
        case AudioFileType::Aiff:
        case AudioFileType::Ogg:
        case AudioFileType::Flac:
            decoded =
                decodeWithSndfile(bytes, label, rate, limit, sink && rate > 0 ? &sink : nullptr, channels);
            break;
        case AudioFileType::Unknown:
            Log::error(
                labelled(label, "not a known audio format (" + std::to_string(bytes.size()) + " bytes)"));
            return std::nullopt;
    }
    if (!decoded || rate <= 0) return decoded;
    // Already in the wanted format: handed on, not copied (a second copy of every loop would
    // double a pack's memory while it decodes).
    if (decoded->sampleRate == rate && decoded->channels == channels) return decoded;
    auto converted = Resampler::convert(*decoded, rate, channels);
    // The source limit is rounded up; the converted length must still hold.
    if (converted && limit && limit->maxFrames > 0 && converted->frames() > limit->maxFrames) {
        limit->exceeded = true;
        Log::error(labelled(label, "longer than " + std::to_string(limit->maxFrames) + " frames"));
        return std::nullopt;
    }
    return converted;
}

std::optional<DecodedAudio> AudioDecoder::decodeWithSndfile(std::span<const uint8_t> bytes,
                                                            std::string_view label, int targetRate,
                                                            Limit* limit, const Sink* sink,
                                                            int sinkChannels) {
    MemoryReader reader{bytes, 0};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!file) {
        Log::error(labelled(label, std::string("libsndfile: ") + sf_strerror(nullptr)));
        return std::nullopt;
    }
    // Float sources beyond -1..1 clip instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    DecodedAudio out;
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    if (info.channels <= 0 || info.channels > 64 || !rateUsable(info.samplerate)) {
        sf_close(file);
        Log::error(labelled(label, std::to_string(info.channels) + " channels at " +
                                       std::to_string(info.samplerate) + " Hz is not usable audio"));
        return std::nullopt;
    }
    const int64_t maxFrames = sourceFrameLimit(limit, info.samplerate, targetRate);
    // The header's frame count is a claim: it only sizes the first reservation, within bounds.
    int64_t reserve = std::min<int64_t>(info.frames, kMaxReserveFrames);
    if (maxFrames > 0) reserve = std::min(reserve, maxFrames);
    // In the format asked for: handed on as it decodes, never held whole.
    const bool streaming = sink && info.samplerate == targetRate && info.channels == sinkChannels;
    if (reserve > 0 && !streaming) out.samples.reserve(static_cast<size_t>(reserve) * info.channels);
    std::vector<int16_t> block(static_cast<size_t>(4096) * info.channels);
    bool tooLong = false;
    for (;;) {
        sf_count_t got = sf_readf_short(file, block.data(), 4096);
        if (got <= 0) break;
        if (streaming) {
            (*sink)(std::span<const int16_t>(block.data(), static_cast<size_t>(got * info.channels)));
            out.streamedFrames += got;
        } else {
            out.samples.insert(out.samples.end(), block.begin(), block.begin() + got * info.channels);
        }
        if (maxFrames > 0 && out.frames() > maxFrames) {
            tooLong = true;
            break;
        }
    }
    int err = sf_error(file);
    std::string why = err ? sf_strerror(file) : "";
    sf_close(file);
    if (tooLong) {
        limit->exceeded = true;
        Log::error(
            labelled(label, "longer than " + std::to_string(limit->maxFrames) + " frames; decoding stopped"));
        return std::nullopt;
    }
    if (err) {
        Log::error(labelled(label, "libsndfile: " + why));
        return std::nullopt;
    }
    return out;
}

std::optional<DecodedAudio> AudioDecoder::decodeWithMpg123(std::span<const uint8_t> bytes,
                                                           std::string_view label, int targetRate,
                                                           Limit* limit) {
    Mp3StreamDecoder decoder;
    DecodedAudio out;
    // Fed in pieces so that a limit stops the decoding soon after it is passed.
    constexpr size_t kPiece = 64 * 1024;
    // 150000 bytes are fed as 65536, 65536 and 18928. The at == 0 test gives an empty buffer one
    // pass with zero bytes.
    for (size_t at = 0; at < bytes.size() || at == 0; at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        if (!decoder.feed(bytes.data() + at, n)) {
            Log::error(labelled(label, decoder.error()));
            return std::nullopt;
        }
        Mp3StreamDecoder::Status status = decoder.decode(out.samples);
        if (status == Mp3StreamDecoder::Status::Error) {
            Log::error(labelled(label, decoder.error()));
            return std::nullopt;
        }
        if (status == Mp3StreamDecoder::Status::FormatChanged) {
            // Rare (spliced files); one clip has one format, so refuse rather than garble.
            Log::error(labelled(label, "the MP3 stream changes its sample rate or channels"));
            return std::nullopt;
        }
        // The decoder may not know the format after the first piece; waiting for it also avoids
        // dividing by zero channels.
        if (decoder.channels() > 0 && decoder.sampleRate() > 0) {
            const int64_t maxFrames = sourceFrameLimit(limit, decoder.sampleRate(), targetRate);
            // Samples are counted across channels: 100000 stereo samples are 50000 frames.
            if (maxFrames > 0 && static_cast<int64_t>(out.samples.size()) / decoder.channels() > maxFrames) {
                limit->exceeded = true;
                Log::error(labelled(
                    label, "longer than " + std::to_string(limit->maxFrames) + " frames; decoding stopped"));
                return std::nullopt;
            }
        }
        if (n == 0) break;
    }
    // Input can be consumed without an error and still yield no audio, which must not pass as an
    // empty clip.
    if (decoder.sampleRate() == 0 || out.samples.empty()) {
        Log::error(labelled(label, "no MP3 frames found"));
        return std::nullopt;
    }
    out.sampleRate = decoder.sampleRate();
    out.channels = decoder.channels();
    return out;
}

}  // namespace vz::platform
