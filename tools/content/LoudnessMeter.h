#pragma once
// Programme loudness after EBU R128 (libebur128): what the previews of all packs are levelled to,
// so that going from one pack's preview to the next does not jump in loudness.
#include "content/StereoBuffer.h"

namespace vz::tools {

class LoudnessMeter {
public:
    // Integrated loudness in LUFS; -inf for silence or on a meter failure.
    static double integratedLufs(const StereoBuffer& audio);
    static double integratedLufs(const float* interleaved, size_t frames, int channels, long rate);
};

}  // namespace vz::tools
