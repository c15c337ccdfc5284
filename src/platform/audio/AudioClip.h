#pragma once
// Immutable PCM at 44100 Hz, int16 interleaved, 1 or 2 channels: plain in memory, or compact
// (losslessly coded, PcmBlocks) for the many loops a pack holds. Shared through
// shared_ptr<const AudioClip>; once built it never changes, so any thread may read it. The mixer
// reads clips on the audio thread through raw pointers while the main thread keeps them alive.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/Frames.h"
#include "platform/audio/PcmBlocks.h"

namespace vz::platform {

class AudioClip {
public:
    // Decodes a file (WAV/AIFF/Ogg/FLAC/MP3, sniffed) and converts it to 44100 Hz stereo.
    // Null on failure (logged). Any thread but the audio callback; it blocks on I/O.
    static std::shared_ptr<const AudioClip> load(const std::string& path);
    // `maxFrames` (0: none) bounds the decoded length; `tooLong`, when given, tells whether the
    // clip was refused for passing it. `compact`: held coded (read() gives the same samples).
    static std::shared_ptr<const AudioClip> loadFromMemory(std::span<const uint8_t> bytes,
                                                           const std::string& name, int64_t maxFrames = 0,
                                                           bool* tooLong = nullptr, bool compact = false);
    // Wraps samples already at 44100 Hz (interleaved, `channels` 1 or 2): tests, voice recording.
    // Null when the channel count is not 1 or 2 or the sample count is not a whole number of frames.
    static std::shared_ptr<const AudioClip> fromSamples(std::vector<int16_t> samples, int channels,
                                                        std::string name = {});
    // The same samples held compact (a compact clip is shared as it is).
    static std::shared_ptr<const AudioClip> compactCopy(const std::shared_ptr<const AudioClip>& clip);

    Frames frames() const { return Frames(frameCount_); }
    int channels() const { return channels_; }
    int sampleRate() const { return AudioFormat::kSampleRate; }
    double lengthSeconds() const { return frames().seconds(); }
    const std::string& name() const { return name_; }

    // Reads `frames` frames from `offset` as float (sample / 32768), interleaved with this clip's
    // channel count, into `out` (frames * channels() values). Frames past the end read as 0.
    // False when `offset` is negative or at/after the end. Safe on the audio thread.
    bool getData(float* out, Frames offset, Frames frames) const;
    // Held coded: samples() and frameData() are empty, read() decodes.
    bool compact() const { return coded_ != nullptr; }
    // The int16 samples themselves, interleaved (a plain clip's; empty for a compact one).
    std::span<const int16_t> samples() const { return samples_; }
    const int16_t* frameData(Frames at) const {
        return coded_ ? nullptr : samples_.data() + at.count() * channels_;
    }
    // Frames [from, from + n), inside the clip, into `out` (n * channels() samples), either way
    // it is held. Safe on the audio thread (no allocation, no lock).
    void read(int64_t from, int64_t n, int16_t* out) const;
    // Bytes of the samples as 16-bit PCM, and as held.
    int64_t pcmBytes() const { return frameCount_ * channels_ * static_cast<int64_t>(sizeof(int16_t)); }
    int64_t heldBytes() const;

private:
    AudioClip(std::vector<int16_t> samples, int channels, std::string name);

    std::vector<int16_t> samples_;
    std::unique_ptr<const PcmBlocks> coded_;
    int channels_;
    int64_t frameCount_;
    std::string name_;
};

}  // namespace vz::platform
