#pragma once
// The image drawn in one grid cell: a dashed outline over a faint fill. The grid's cells hold
// the kind number of one of these (dashTile, voiceDashTile).
#include <memory>

#include "platform/core/Math.h"
#include "platform/render/Image.h"

namespace orlenti::Vesmira::comp::TrackList {

class PatternTile05f {
public:
    vz::platform::Color fill{1, 1, 1, 0.03f};
    vz::platform::Color dash{1, 1, 1, 0.16f};
    // Drawn instead of the dashed outline when set.
    vz::platform::ImagePtr image;

    // The dashed cell at a pixel size, made once per size.
    vz::platform::Image* imageFor(int sizePx);

private:
    int cachedSize_ = 0;
    vz::platform::ImagePtr cached_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
