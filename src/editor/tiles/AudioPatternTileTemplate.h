#pragma once
// The template every tile is made from (the grid's `presenterTemplate`): the node tree of a
// tile, its look and its touch handle. The bar's left end sits at the left edge of the cell
// that contains the tile's own position.
#include <functional>
#include <optional>
#include <span>

#include "palette/AudioPatternSO.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace vz::platform {
class Node;
}

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;

class AudioPatternTileTemplate {
public:
    float cellWidth = 1;  // world units
    vz::platform::Color voiceColor = vz::platform::Color::rgba8(232, 96, 120);
    vz::platform::Color textColor{1, 1, 1, 1};  // opaque: copied without modulation
    // The labels' colour on a fill that white does not read on (light group colours).
    vz::platform::Color darkTextColor = vz::platform::Color::rgba8(20, 20, 28);
    // Of textColor and darkTextColor, the one that reads better on the tile's fill.
    vz::platform::Color labelColorOn(vz::platform::Color fill) const;
    vz::platform::Color markerColor{1, 1, 1, 0.9f};
    // Borders kept unstretched in a pack's tile images (source pixels; 256 x 128 images with
    // 24 px rounded corners).
    vz::platform::SliceBorders spriteBorders{24, 24, 24, 24};
    // World units; 120 canvas units each at phone scale, so no label is under 11 sp (33 units).
    float nameFontSize = 0.30f;
    float numberFontSize = 0.28f;
    // The colour of a pattern's group, when the open pack knows it; otherwise a colour is
    // picked from the group's name, the same one for every tile of the group.
    std::function<std::optional<vz::platform::Color>(const Packs::AudioPatternSO&)> groupColor;

    vz::platform::Color colorFor(const Packs::AudioPatternSO& pattern) const;
    // The colours of groups without a colour of their own.
    static std::span<const vz::platform::Color> fallbackPalette();

    // A new tile at world position `p` under `parent` (none: a scene root), unplaced, without a
    // pattern.
    AudioPatternTilePresenter05f* instantiate(vz::platform::Vec3 p, vz::platform::Node* parent) const;
};

}  // namespace orlenti::Vesmira::comp::TrackList
