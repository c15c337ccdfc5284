#include "platform/codec/LameEncoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <mutex>

namespace vz::platform {

namespace {
// Recursive because create() can fail while it holds the lock: the half-made encoder is then
// destroyed first, and its destructor locks again on the same thread. A plain mutex would deadlock
// there.
std::recursive_mutex& initMutex() {
    static std::recursive_mutex m;
    return m;
}
}  // namespace

Result<std::unique_ptr<LameEncoder>> LameEncoder::create(const LameSettings& settings) {
    std::lock_guard lock(initMutex());
    std::unique_ptr<LameEncoder> enc(new LameEncoder());
    enc->settings_ = settings;
    enc->gfp_ = lame_init();
    if (!enc->gfp_) {
        return Failure::of("MP3 encoder: cannot create a LAME encoder");
    }
    lame_global_flags* g = enc->gfp_;
    lame_set_in_samplerate(g, settings.sampleRate);
    lame_set_num_channels(g, settings.channels);
    if (lame_set_preset(g, settings.preset) != settings.preset) {
        return Failure::of("MP3 encoder: LAME refuses preset " + std::to_string(settings.preset));
    }
    lame_set_bWriteVbrTag(g, settings.writeInfoTag ? 1 : 0);
    lame_set_disable_reservoir(g, settings.disableReservoir ? 1 : 0);
    // Nothing that looks at the whole file: a segment encoder must make the same frames as one
    // encoder over the whole input.
    lame_set_findReplayGain(g, 0);
    lame_set_decode_on_the_fly(g, 0);
    lame_set_write_id3tag_automatic(g, 0);
    if (lame_init_params(g) < 0) {
        return Failure::of("MP3 encoder: LAME refuses " + std::to_string(settings.sampleRate) + " Hz, " +
                           std::to_string(settings.channels) + " channels");
    }
    return enc;
}

LameEncoder::~LameEncoder() {
    if (!gfp_) return;
    std::lock_guard lock(initMutex());
    lame_close(gfp_);
}

Result<void> LameEncoder::encode(const int16_t* pcm, int frames, std::vector<uint8_t>& out) {
    if (frames <= 0) return {};
    // Worst case from LAME's documentation: 1.25 * samples + 7200.
    const size_t room = static_cast<size_t>(frames) * 5 / 4 + 7200;
    const size_t at = out.size();
    out.resize(at + room);
    // LAME's interface takes a non-const buffer but does not write to it.
    const int n = lame_encode_buffer_interleaved(gfp_, const_cast<short*>(pcm), frames, out.data() + at,
                                                 static_cast<int>(room));
    if (n < 0) {
        out.resize(at);
        return Failure::of("MP3 encoder: LAME failed to encode (error " + std::to_string(n) + ")");
    }
    out.resize(at + static_cast<size_t>(n));
    return {};
}

Result<void> LameEncoder::flush(std::vector<uint8_t>& out) {
    const size_t room = 7200 * 2;
    const size_t at = out.size();
    out.resize(at + room);
    const int n = lame_encode_flush(gfp_, out.data() + at, static_cast<int>(room));
    if (n < 0) {
        out.resize(at);
        return Failure::of("MP3 encoder: LAME failed to flush (error " + std::to_string(n) + ")");
    }
    out.resize(at + static_cast<size_t>(n));
    return {};
}

std::vector<uint8_t> LameEncoder::infoTagFrame() const {
    std::vector<uint8_t> tag(2880);
    // LAME returns the size it needs when the buffer is too small, and 0 when there is no tag;
    // both cases end as an empty vector.
    const size_t n = lame_get_lametag_frame(gfp_, tag.data(), tag.size());
    tag.resize(n <= tag.size() ? n : 0);
    return tag;
}

int LameEncoder::encoderDelay() const { return lame_get_encoder_delay(gfp_); }

int LameEncoder::frameSamples() const { return lame_get_framesize(gfp_); }

int LameEncoder::outputSampleRate() const { return lame_get_out_samplerate(gfp_); }

}  // namespace vz::platform
