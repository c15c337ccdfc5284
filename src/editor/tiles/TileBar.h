#pragma once
// The drawn bar of a tile: `size` world units with its left end at the node (vertically
// centred), scaled by the node's scale from that left end. Drawn from the pack's tile image
// when one is set (nine-slice fashion with `borders`), otherwise as a rounded bar in `color`
// with a light band along its top. Both come as pieces from the grid's TileBarPieces, copied one
// to one; an opaque coloured bar's body is a plain fill (both fast in the software renderer).
#include <cstdint>

#include "editor/tiles/TileBarPieces.h"
#include "platform/render/Drawable.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"

namespace orlenti::Vesmira::comp::TrackList {

class TileBar : public vz::platform::Drawable {
public:
    vz::platform::ImagePtr image;
    vz::platform::Vec2 size{1, 1};
    float cornerRadius = 0.12f;  // world units
    float margin = 0.05f;        // world units kept free around the bar, so neighbours stay apart
    vz::platform::SliceBorders borders;
    float borderPixelsPerUnit = 100;

    vz::platform::Rect worldBounds() const override;
    void draw(vz::platform::Renderer& r, const vz::platform::DrawContext& ctx) override;

private:
    static void drawPieces(vz::platform::Renderer& r, const TileBarPieces::Pieces& p, float x0, float y0,
                           int w, int h, int screenWidth, vz::platform::Color tint);
};

}  // namespace orlenti::Vesmira::comp::TrackList
