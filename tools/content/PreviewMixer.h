#pragma once
// The short preview of a pack the catalogue streams: about 12–20 s in four sections that build up
// (pads and keys; with drums and bass; everything on the groups' second loops; everything on the
// first loops, fading out), made from the levelled loops.
#include <vector>

#include "content/PackRecipe.h"
#include "content/StereoBuffer.h"

namespace vz::tools {

class PreviewMixer {
public:
    static StereoBuffer mix(const PackRecipe& pack, const std::vector<std::vector<StereoBuffer>>& loops);
    // Bars of the preview at this bar length: a multiple of four near 16 seconds.
    static int previewBars(int barLengthMs);
};

}  // namespace vz::tools
