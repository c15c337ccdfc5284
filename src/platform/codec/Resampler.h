#pragma once
// Converts interleaved int16 PCM to another rate and channel count (libsamplerate, sinc).
// Channels: mono is copied to both sides; more than two keep the first two (front left/right);
// to mono, the channels are averaged. Use one instance per stream (it keeps filter state), or
// convert() for a whole buffer. Not for the audio callback (it allocates).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/codec/DecodedAudio.h"

struct SRC_STATE_tag;

namespace vz::platform {

class Resampler {
public:
    Resampler(int inRate, int inChannels, int outRate, int outChannels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // False when the formats are unusable or libsamplerate refused them (logged).
    bool ok() const { return ok_; }
    // Converts `frames` frames of `in` and appends the result to `out`; `endOfInput` flushes the
    // filter's tail. False on a converter error (logged).
    bool process(const int16_t* in, int64_t frames, bool endOfInput, std::vector<int16_t>& out);

    // Whole-buffer conversion; returns the input unchanged when it already has the format.
    static std::optional<DecodedAudio> convert(const DecodedAudio& in, int outRate, int outChannels);

private:
    int inRate_, inChannels_, outRate_, outChannels_;
    double ratio_ = 1.0;
    bool ok_ = false;
    SRC_STATE_tag* state_ = nullptr;  // null when only channels change
    std::vector<float> mapped_;
    std::vector<float> converted_;
};

}  // namespace vz::platform
