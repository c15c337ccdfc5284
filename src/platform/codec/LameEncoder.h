#pragma once
// One LAME MP3 encoder: interleaved 16-bit PCM in, MP3 frames out. Creation is serialised
// (LAME fills shared tables when it initialises); after that each encoder belongs to one thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

struct lame_global_struct;

namespace vz::platform {

struct LameSettings {
    int sampleRate = 44100;
    int channels = 2;
    int preset = 256;               // LAME preset: 8...320 is ABR at that bit rate
    bool writeInfoTag = true;       // a dummy first frame, filled by infoTagFrame() at the end
    bool disableReservoir = false;  // frames that decode without their predecessors' bits
};

class LameEncoder {
public:
    // Fails when LAME refuses the settings.
    static Result<std::unique_ptr<LameEncoder>> create(const LameSettings& settings);
    ~LameEncoder();
    LameEncoder(const LameEncoder&) = delete;
    LameEncoder& operator=(const LameEncoder&) = delete;

    // Appends the MP3 bytes made from `frames` frames of `pcm` to `out`.
    Result<void> encode(const int16_t* pcm, int frames, std::vector<uint8_t>& out);
    // Encodes what is still buffered and appends the last frames.
    Result<void> flush(std::vector<uint8_t>& out);
    // After flush: the info tag frame (Xing/LAME) that replaces the dummy first frame.
    std::vector<uint8_t> infoTagFrame() const;

    const LameSettings& settings() const { return settings_; }
    // Samples of silence LAME puts in front of the input (576 for MPEG-1 at these settings).
    int encoderDelay() const;
    // Samples per MP3 frame: 1152 for MPEG-1 rates, 576 below 32 kHz.
    int frameSamples() const;
    // The rate LAME encodes at (it resamples when this differs from the input's).
    int outputSampleRate() const;

private:
    LameEncoder() = default;

    lame_global_struct* gfp_ = nullptr;
    LameSettings settings_;
};

}  // namespace vz::platform
