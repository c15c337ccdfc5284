#pragma once
// The drawn bar of a tile: `size` world units with its left end at the node (vertically
// centred), scaled by the node's scale from that left end. Drawn from an image when one is
// set; otherwise as a rounded bar in `color` with a light band along its top, made of a left
// cap, repeated middle pieces and a right cap that are rendered once per colour and height and
// then only copied; an opaque bar's body is a plain fill (both fast in the software renderer).
#include <cstdint>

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

    // The pieces of one colour and pixel height, shared by every bar that looks alike.
    struct Pieces {
        vz::platform::ImagePtr left, middle, right;
    };
    static const Pieces& piecesFor(uint32_t rgba, int heightPx, int radiusPx);
    // Piece sets held by the shared cache (tests, the bench).
    static size_t cachedPieces();
};

}  // namespace orlenti::Vesmira::comp::TrackList
