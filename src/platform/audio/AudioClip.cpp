/*
 * Builds shared, read-only clips from encoded files, encoded bytes or raw samples, and reads them
 * back as float. Two factories let AudioDecoder convert to the engine's rate and channel count;
 * the third checks samples the caller already has. A failed decode or check gives null, and
 * getData pads with zeros whatever lies past the end.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>

#include "platform/codec/AudioDecoder.h"
#include "platform/core/Log.h"

namespace vz::platform {

// frameCount_ is computed from samples_, as the parameter has been moved from by then, so samples_
// must stay declared before it in the class. channels must not be 0, since it divides.
AudioClip::AudioClip(std::vector<int16_t> samples, int channels, std::string name)
    : samples_(std::move(samples)),
      channels_(channels),
      frameCount_(static_cast<int64_t>(samples_.size()) / channels),
      name_(std::move(name)) {}

std::shared_ptr<const AudioClip> AudioClip::load(const std::string& path) {
    auto decoded = AudioDecoder::decodeFileAs(path, AudioFormat::kSampleRate, AudioFormat::kChannels);
    if (!decoded) return nullptr;
    return std::shared_ptr<const AudioClip>(
        new AudioClip(std::move(decoded->samples), decoded->channels, path));
}

std::shared_ptr<const AudioClip> AudioClip::loadFromMemory(std::span<const uint8_t> bytes,
                                                           const std::string& name, int64_t maxFrames,
                                                           bool* tooLong) {
    AudioDecoder::Limit limit{maxFrames};
    auto decoded =
        AudioDecoder::decodeMemoryAs(bytes, name, AudioFormat::kSampleRate, AudioFormat::kChannels, &limit);
    // Written before the null check, so a caller that gets null can tell a clip over the limit
    // from one that failed to decode.
    if (tooLong) *tooLong = limit.exceeded;
    if (!decoded) return nullptr;
    return std::shared_ptr<const AudioClip>(
        new AudioClip(std::move(decoded->samples), decoded->channels, name));
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::vector<int16_t> samples, int channels,
                                                        std::string name) {
    if (channels != 1 && channels != 2) {
        Log::error("AudioClip::fromSamples: " + std::to_string(channels) + " channels; 1 or 2 wanted");
        return nullptr;
    }
    if (samples.size() % channels != 0) {
        Log::error("AudioClip::fromSamples: " + std::to_string(samples.size()) +
                   " samples is not whole frames");
        return nullptr;
    }
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(samples), channels, std::move(name)));
}

bool AudioClip::getData(float* out, Frames offset, Frames frames) const {
    int64_t n = frames.count();
    // An empty request succeeds whatever the offset is and leaves out untouched.
    if (n <= 0) return true;
    if (offset.count() < 0 || offset.count() >= frameCount_) {
        std::fill(out, out + n * channels_, 0.0f);
        return false;
    }
    // With 100 frames in the clip, offset 90 and 20 frames asked, have is 10: ten frames are
    // converted and ten are zeroed.
    int64_t have = std::min(n, frameCount_ - offset.count());
    const int16_t* src = frameData(offset);
    const float k = 1.0f / 32768.0f;
    for (int64_t i = 0; i < have * channels_; ++i) out[i] = src[i] * k;
    std::fill(out + have * channels_, out + n * channels_, 0.0f);
    return true;
}

}  // namespace vz::platform
