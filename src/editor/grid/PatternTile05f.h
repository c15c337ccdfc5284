#pragma once
// The look of one kind of grid cell: a dashed outline over a faint fill (or an image drawn in
// the cell instead). The grid's cells hold the kind number of one of these (dashTile,
// voiceDashTile). Dashes start at each cell's corner, so a run of cells drawn as one strip
// looks the same as cells drawn one by one.
#include <map>
#include <memory>
#include <tuple>

#include "platform/core/Math.h"
#include "platform/render/Image.h"

namespace orlenti::Vesmira::comp::TrackList {

class PatternTile05f {
public:
    vz::platform::Color fill{1, 1, 1, 0};
    vz::platform::Color dash{1, 1, 1, 0.16f};
    // Drawn in each cell instead of the dashed outline when set.
    vz::platform::ImagePtr image;

    enum class Strip { Horizontal, Vertical, Fill };
    // A strip `cells` cells long for cells `cellPx` pixels wide: a dashed line (along a row or
    // a column) or the fill of a run of cells in a row. Made once per size.
    vz::platform::Image* strip(Strip kind, int cells, int cellPx);

private:
    std::map<std::tuple<int, int, int>, vz::platform::ImagePtr> strips_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
