#pragma once
// UI image filling its node's rectangle: an image, or a solid (optionally rounded) colour.
#include "platform/render/Drawable.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

class UIImage : public Drawable {
public:
    UIImage() { raycastTarget = true; }
    ImagePtr image;
    float cornerRadius = 0;  // canvas units; rounds an image's corners too (unless sliced or rotated)
    SliceBorders borders;
    bool preserveAspect = false;
    // Fill amount 0..1 from the left (progress bars).
    float fillAmount = 1;

    void draw(Renderer& r, const DrawContext& ctx) override;
};

}  // namespace vz::platform
