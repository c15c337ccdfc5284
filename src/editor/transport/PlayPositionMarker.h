#pragma once
// The play position drawn as a vertical line over the grid at its node's x, with a small head
// at the top.
#include "platform/render/Drawable.h"

namespace orlenti::Vesmira::comp::TrackList {

class PlayPositionMarker : public vz::platform::Drawable {
public:
    float bottomY = 0;  // world y of the grid's bottom edge
    float topY = 15;    // world y of the grid's top edge
    float thickness = 0.04f;

    vz::platform::Rect worldBounds() const override;
    void draw(vz::platform::Renderer& r, const vz::platform::DrawContext& ctx) override;
    // Screen pixels the column numbers take below the top bar (0 while they are not shown).
    static float numbersBandPx(float ppu);
};

}  // namespace orlenti::Vesmira::comp::TrackList
