#include "platform/codec/GaplessMp3Encoder.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/codec/LameEncoder.h"
#include "platform/core/OutputFile.h"

namespace vz::platform {

int GaplessMp3Encoder::segmentCount(int64_t frames, int sampleRate, const GaplessMp3Options& options) {
    return 1;
}

GaplessMp3Result GaplessMp3Encoder::encode(const WavReader& reader, const std::string& mp3Path,
                                           const GaplessMp3Options& options) {
    GaplessMp3Result result;
    LameSettings settings;
    settings.sampleRate = reader.sampleRate();
    settings.channels = reader.channels();
    settings.preset = options.preset;
    settings.disableReservoir = true;
    auto enc = LameEncoder::create(settings, result.error);
    if (!enc) return result;
    std::vector<uint8_t> mp3;
    std::vector<int16_t> pcm;
    const int64_t block = 1152 * 64;
    for (int64_t at = 0; at < reader.frames(); at += block) {
        const int64_t n = std::min(block, reader.frames() - at);
        pcm.resize(static_cast<size_t>(n * reader.channels()));
        if (!reader.readFrames(at, n, pcm.data(), result.error)) return result;
        if (!enc->encode(pcm.data(), static_cast<int>(n), mp3, result.error)) return result;
    }
    if (!enc->flush(mp3, result.error)) return result;
    const auto tag = enc->infoTagFrame();
    std::copy(tag.begin(), tag.end(), mp3.begin());
    OutputFile out;
    if (!out.open(mp3Path) || !out.write(mp3) || !out.close()) {
        result.error = out.error();
        return result;
    }
    result.ok = true;
    result.segments = 1;
    result.bytes = mp3.size();
    return result;
}

}  // namespace vz::platform
