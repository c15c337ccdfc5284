/*
 * Converts in two stages: process() first maps the channels into floats in mapped_, then either
 * rounds them straight back to int16 (equal rates) or runs them through the libsamplerate state.
 * That state carries over between calls, so the blocks of a stream must arrive in order and the
 * last one must set endOfInput. convert() does this for a whole buffer with a temporary instance
 * and then fixes the length.
 */
#include "platform/codec/Resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace vz::platform {

namespace {

// Undoes the 1/32768 scaling of process(), so a sample that is not resampled comes back unchanged.
// The clamp is needed because 1.0 becomes 32768, one above the int16 range, and a sinc filter can
// overshoot full scale.
int16_t toInt16(float v) {
    float s = std::nearbyint(v * 32768.0f);
    return static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
}

}  // namespace

Resampler::Resampler(int inRate, int inChannels, int outRate, int outChannels)
    : inRate_(inRate), inChannels_(inChannels), outRate_(outRate), outChannels_(outChannels) {
    if (inRate <= 0 || outRate <= 0 || inChannels <= 0 || outChannels < 1 || outChannels > 2) {
        Log::error("Resampler: unusable formats " + std::to_string(inRate) + " Hz x" +
                   std::to_string(inChannels) + " -> " + std::to_string(outRate) + " Hz x" +
                   std::to_string(outChannels));
        return;
    }
    ratio_ = static_cast<double>(outRate) / inRate;
    if (inRate != outRate) {
        int err = 0;
        // Created for the output channel count because the channels are already mapped when the
        // filter sees them.
        state_ = src_new(SRC_SINC_MEDIUM_QUALITY, outChannels, &err);
        if (!state_) {
            Log::error(std::string("Resampler: ") + src_strerror(err));
            return;
        }
    }
    ok_ = true;
}

Resampler::~Resampler() {
    if (state_) src_delete(state_);
}

bool Resampler::process(const int16_t* in, int64_t frames, bool endOfInput, std::vector<int16_t>& out) {
    if (!ok_) return false;
    // Channel mapping first, into float.
    mapped_.resize(static_cast<size_t>(frames) * outChannels_);
    const float k = 1.0f / 32768.0f;
    for (int64_t f = 0; f < frames; ++f) {
        const int16_t* src = in + f * inChannels_;
        float* dst = mapped_.data() + f * outChannels_;
        if (outChannels_ == 1) {
            // Summed as int, so loud channels cannot overflow, and divided as float: 100 and 201
            // average to 150.5, with the half kept for the filter.
            int sum = 0;
            for (int c = 0; c < inChannels_; ++c) sum += src[c];
            dst[0] = static_cast<float>(sum) / inChannels_ * k;
        } else if (inChannels_ == 1) {
            dst[0] = dst[1] = src[0] * k;
        } else {
            dst[0] = src[0] * k;
            dst[1] = src[1] * k;
        }
    }
    if (!state_) {
        for (float v : mapped_) out.push_back(toInt16(v));
        return true;
    }
    // A call with no frames, made just to flush, may find mapped_ without storage; this gives the
    // library a valid pointer anyway.
    float none[2] = {0, 0};
    const float* input = frames > 0 ? mapped_.data() : none;
    int64_t used = 0;
    for (;;) {
        int64_t left = frames - used;
        // Sized for the input left plus some slack: 1000 frames from 44100 to 48000 Hz give 1089 +
        // 64 = 1153. The minimum of 256 leaves room for the filter's tail when no input is left.
        long room = static_cast<long>(std::ceil(std::max<int64_t>(left, 256) * ratio_)) + 64;
        converted_.resize(static_cast<size_t>(room) * outChannels_);
        SRC_DATA d{};
        d.data_in = input + used * outChannels_;
        d.input_frames = static_cast<long>(left);
        d.data_out = converted_.data();
        d.output_frames = room;
        d.end_of_input = endOfInput ? 1 : 0;
        d.src_ratio = ratio_;
        int err = src_process(state_, &d);
        if (err != 0) {
            Log::error(std::string("Resampler: ") + src_strerror(err));
            return false;
        }
        used += d.input_frames_used;
        for (long i = 0; i < d.output_frames_gen * outChannels_; ++i) out.push_back(toInt16(converted_[i]));
        // Without endOfInput the loop ends once the input is used up. With it, passes go on until
        // one yields nothing, as the tail may not fit in one.
        if (used >= frames && (!endOfInput || d.output_frames_gen == 0)) break;
        // A pass that neither consumes nor produces would repeat forever.
        if (d.input_frames_used == 0 && d.output_frames_gen == 0) break;
    }
    return true;
}

std::optional<DecodedAudio> Resampler::convert(const DecodedAudio& in, int outRate, int outChannels) {
    if (in.sampleRate == outRate && in.channels == outChannels) return in;
    Resampler r(in.sampleRate, in.channels, outRate, outChannels);
    if (!r.ok()) return std::nullopt;
    DecodedAudio out;
    out.sampleRate = outRate;
    out.channels = outChannels;
    out.samples.reserve(static_cast<size_t>(in.frames() * r.ratio_ + 64) * outChannels);
    if (!r.process(in.samples.data(), in.frames(), true, out.samples)) return std::nullopt;
    // The filter's flush may be off by a frame or two: make the length exactly the scaled one.
    int64_t want = std::llround(static_cast<double>(in.frames()) * r.ratio_);
    // 1000 frames from 44100 to 48000 Hz become exactly 1088; a shortfall is filled with silence
    // and a surplus is cut.
    out.samples.resize(static_cast<size_t>(want) * outChannels, 0);
    return out;
}

}  // namespace vz::platform
