#pragma once
// Makes column headers: a world node with a background bar and a centred number label.
#include <string>

#include "platform/core/Math.h"

namespace vz::platform {
class Node;
}

namespace orlenti::Vesmira::comp::TrackList {

class ColumnHeader;

class ColumnHeaderTemplate {
public:
    vz::platform::Vec2 size{1, 0.42f};  // world units
    vz::platform::Color background{0.11f, 0.12f, 0.16f, 0.96f};
    vz::platform::Color textColor{0.74f, 0.77f, 0.86f, 1};
    float fontSize = 0.30f;  // 36 canvas units at phone scale (12 sp)

    // A header at world position `p` under `parent`, its label reading `text`.
    ColumnHeader* instantiate(vz::platform::Vec3 p, vz::platform::Node* parent,
                              const std::string& text = "") const;
};

}  // namespace orlenti::Vesmira::comp::TrackList
