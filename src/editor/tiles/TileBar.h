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
    static constexpr float kCornerRadius = 0.12f;
    static constexpr float kMargin = 0.05f;

    float cornerRadius = kCornerRadius;  // world units
    float margin = kMargin;              // world units kept free around the bar, so neighbours stay apart
    vz::platform::SliceBorders borders;
    float borderPixelsPerUnit = 100;

    vz::platform::Rect worldBounds() const override;
    // The rectangle drawn: the bounds with the margin off (at most a quarter of each side).
    vz::platform::Rect drawnBounds() const { return inset(worldBounds(), margin); }
    static vz::platform::Rect inset(const vz::platform::Rect& r, float margin);
    void draw(vz::platform::Renderer& r, const vz::platform::DrawContext& ctx) override;

private:
    static void drawPieces(vz::platform::Renderer& r, const TileBarPieces::Pieces& p, float x0, float y0,
                           int w, int h, int screenWidth, vz::platform::Color tint);
};

}  // namespace orlenti::Vesmira::comp::TrackList
