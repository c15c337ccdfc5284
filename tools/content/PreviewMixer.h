#pragma once
// The short preview of a pack the catalogue streams: 15–20 s in four sections that build up
// (pads and keys; with drums and bass; everything on the groups' second loops; everything on the
// first loops, fading out), made from the levelled loops, then brought to one loudness for all packs.
#include <array>
#include <vector>

#include "content/PackRecipe.h"
#include "content/StereoBuffer.h"

namespace vz::tools {

class PreviewMixer {
public:
    static constexpr int MIN_SECONDS = 15;

    struct Levelled {
        double lufsBefore = 0;
        double lufs = 0;      // integrated loudness reached
        float limitedDb = 0;  // peak reduction the limiter applied on the way
    };

    static StereoBuffer mix(const PackRecipe& pack, const std::vector<std::vector<StereoBuffer>>& loops);
    // Bars of the preview at this bar length: the fewest even count that lasts 15 s.
    static int previewBars(int barLengthMs);
    // Bars of each of the four sections.
    static std::array<int, 4> sections(int bars);
    // Gain (and at most `maxLimitDb` of peak limiting) towards `targetLufs` under the ceiling; the
    // caller checks how close `lufs` came.
    static Levelled level(StereoBuffer& preview, double targetLufs, float ceilingDb, float maxLimitDb);
};

}  // namespace vz::tools
