#pragma once
// Reads the WAV files the app writes (see WavHeader): 16-bit stereo PCM with the canonical 44-byte
// header at 32000, 44100 or 48000 Hz, the data filling the rest of the file exactly. Anything else is refused
// by open() with a message that names the file and what is wrong. Reads are positional, so several threads
// may read different ranges of one open reader at once.
#include <cstdint>
#include <string>

#include "platform/codec/PcmSource.h"
#include "platform/core/Result.h"

namespace vz::platform {

class WavReader : public PcmSource {
public:
    WavReader() = default;
    ~WavReader() override;
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    // Fails when the file cannot be read or is not of the accepted format.
    Result<void> open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    const std::string& path() const { return path_; }
    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }
    int bitsPerSample() const { return 16; }
    int64_t frames() const override { return frames_; }

    // Reads `count` frames starting at frame `first` into `out` (count * channels() samples).
    // Fails when the range is outside the file or the read fails. Thread-safe.
    Result<void> readFrames(int64_t first, int64_t count, int16_t* out) const override;

private:
    std::string path_;
    int fd_ = -1;
    int sampleRate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
};

}  // namespace vz::platform
