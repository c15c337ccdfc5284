#pragma once
// How a loop survives one speaker: the correlation of its left and right channels and what its
// mono sum (L+R)/2 loses against the stereo level. Anti-phase parts cancel in the sum; a phone
// held upright plays exactly that sum.
#include "content/StereoBuffer.h"

namespace vz::tools {

class StereoImage {
public:
    struct Figures {
        float correlation = 1;  // -1 (anti-phase) .. 1 (mono)
        float monoLossDb = 0;   // stereo level over mono-sum level, dB (0 for mono, 3 for unrelated channels)
    };

    static Figures measure(const StereoBuffer& audio);
    // Narrows the side (L-R) until the mono sum loses at most `maxLossDb`; a loop whose channels
    // are mostly opposed is first turned the right way round (one channel's polarity flipped),
    // as its mid would be too thin to keep. Returns true when it changed anything.
    static bool makeMonoSafe(StereoBuffer& audio, float maxLossDb);
};

}  // namespace vz::tools
