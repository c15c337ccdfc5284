#pragma once
// World sprite: an image (or a solid, optionally rounded, rectangle when there is none) of
// `size` world units centred on its node, scaled by the node's scale.
#include "platform/render/Drawable.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

class SpriteRenderer : public Drawable {
public:
    ImagePtr image;
    Vec2 size{1, 1};
    float cornerRadius = 0;  // world units, solid shapes only
    SliceBorders borders;    // image pixels kept unscaled (sliced sprite)
    float borderPixelsPerUnit = 100;

    Rect worldBounds() const override;
    void draw(Renderer& r, const DrawContext& ctx) override;
};

}  // namespace vz::platform
