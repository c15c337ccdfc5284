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
                                                           bool* tooLong, bool compact) {
    AudioDecoder::Limit limit{maxFrames};
    if (!compact) {
        auto decoded = AudioDecoder::decodeMemoryAs(bytes, name, AudioFormat::kSampleRate,
                                                    AudioFormat::kChannels, &limit);
        if (tooLong) *tooLong = limit.exceeded;
        if (!decoded) return nullptr;
        return std::shared_ptr<const AudioClip>(
            new AudioClip(std::move(decoded->samples), decoded->channels, name));
    }
    // Coded as it decodes: the loop is never held as plain PCM.
    auto coded = std::make_unique<PcmBlocks>(AudioFormat::kChannels);
    auto decoded =
        AudioDecoder::decodeMemoryAs(bytes, name, AudioFormat::kSampleRate, AudioFormat::kChannels, &limit,
                                     [&](std::span<const int16_t> piece) { coded->append(piece); });
    if (tooLong) *tooLong = limit.exceeded;
    if (!decoded || decoded->channels != AudioFormat::kChannels) return nullptr;
    coded->append(decoded->samples);  // what had to be converted first
    std::vector<int16_t>().swap(decoded->samples);
    coded->finish();
    std::shared_ptr<AudioClip> clip(new AudioClip({}, AudioFormat::kChannels, name));
    clip->frameCount_ = coded->frames();
    clip->coded_ = std::move(coded);
    return clip;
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

std::shared_ptr<const AudioClip> AudioClip::compactCopy(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || clip->compact()) return clip;
    std::shared_ptr<AudioClip> copy(new AudioClip({}, clip->channels_, clip->name_));
    copy->coded_ = std::make_unique<const PcmBlocks>(clip->samples_, clip->channels_);
    copy->frameCount_ = clip->frameCount_;
    return copy;
}

bool AudioClip::getData(float* out, Frames offset, Frames frames) const {
    int64_t n = frames.count();
    if (n <= 0) return true;
    if (offset.count() < 0 || offset.count() >= frameCount_) {
        std::fill(out, out + n * channels_, 0.0f);
        return false;
    }
    int64_t have = std::min(n, frameCount_ - offset.count());
    const float k = 1.0f / 32768.0f;
    int16_t chunk[PcmBlocks::kBlockFrames * 2];
    for (int64_t done = 0; done < have;) {
        const int64_t take = std::min<int64_t>(have - done, PcmBlocks::kBlockFrames);
        const int16_t* src = coded_ ? chunk : frameData(Frames(offset.count() + done));
        if (coded_) coded_->decode(offset.count() + done, take, chunk);
        for (int64_t i = 0; i < take * channels_; ++i) out[done * channels_ + i] = src[i] * k;
        done += take;
    }
    std::fill(out + have * channels_, out + n * channels_, 0.0f);
    return true;
}

void AudioClip::read(int64_t from, int64_t n, int16_t* out) const {
    if (n <= 0) return;
    if (coded_)
        coded_->decode(from, n, out);
    else
        std::copy_n(samples_.data() + from * channels_, n * channels_, out);
}

int64_t AudioClip::heldBytes() const {
    return coded_ ? static_cast<int64_t>(coded_->bytes())
                  : static_cast<int64_t>(samples_.size() * sizeof(int16_t));
}

}  // namespace vz::platform
