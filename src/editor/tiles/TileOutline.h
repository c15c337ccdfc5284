#pragma once
// A rounded outline in screen pixels (y down), drawn inside `px`: straight edges as fills, the
// corners as short arcs of line pieces with round joints. The renderer only fills rounded
// rectangles, which cannot leave the inside of a tile or a cell showing.
#include "platform/core/Math.h"

namespace vz::platform {
class Renderer;
}

namespace orlenti::Vesmira::comp::TrackList {

class TileOutline {
public:
    static void stroke(vz::platform::Renderer& r, const vz::platform::Rect& px, float radius, float thickness,
                       vz::platform::Color c);
};

}  // namespace orlenti::Vesmira::comp::TrackList
