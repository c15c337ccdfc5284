/*
 * Both overloads end in one libebur128 pass, the buffer version as interleaved stereo, and each
 * measurement has its own meter state.
 */
#include "content/LoudnessMeter.h"

#include <ebur128.h>

#include <limits>

namespace vz::tools {

double LoudnessMeter::integratedLufs(const StereoBuffer& audio) {
    return integratedLufs(audio.data(), audio.frames(), 2, StereoBuffer::RATE);
}

double LoudnessMeter::integratedLufs(const float* interleaved, size_t frames, int channels, long rate) {
    constexpr double SILENT = -std::numeric_limits<double>::infinity();
    // Checked before the casts below, which would turn a negative channel count or rate into a
    // huge unsigned one.
    if (frames == 0 || channels <= 0 || rate <= 0) return SILENT;
    ebur128_state* st =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), EBUR128_MODE_I);
    if (st == nullptr) return SILENT;
    double lufs = SILENT;
    if (ebur128_add_frames_float(st, interleaved, frames) != EBUR128_SUCCESS ||
        ebur128_loudness_global(st, &lufs) != EBUR128_SUCCESS)
        lufs = SILENT;
    ebur128_destroy(&st);
    return lufs;
}

}  // namespace vz::tools
