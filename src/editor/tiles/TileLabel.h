#pragma once
// A text label of a tile, drawn at `offset` (local units, scaled with the node) from the node
// of the bar it belongs to, centred in a `box` of world units. Labels live on the bar's node,
// so they share its drawing layer and follow its scale.
#include <string>

#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

namespace orlenti::Vesmira::comp::TrackList {

class TileLabel : public vz::platform::Drawable {
public:
    std::string text;
    float fontSize = 0.3f;  // world units
    vz::platform::Vec2 box{1, 0.5f};
    vz::platform::Vec2 offset{};
    vz::platform::TextAlign align = vz::platform::TextAlign::Center;
    bool bold = false;

    vz::platform::Rect worldBounds() const override;
    void draw(vz::platform::Renderer& r, const vz::platform::DrawContext& ctx) override;
};

}  // namespace orlenti::Vesmira::comp::TrackList
