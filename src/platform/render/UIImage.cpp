/*
 * Cuts the node's canvas rectangle by the fill, returns early if nothing would show, then converts
 * it to the screen and paints an image or a plain colour tinted with the inherited alpha.
 */
#include "platform/render/UIImage.h"

#include <algorithm>

#include "platform/scene/Node.h"

namespace vz::platform {

void UIImage::draw(Renderer& r, const DrawContext& ctx) {
    Rect rc = node().worldRect();
    if (fillAmount < 1) rc.w *= std::clamp(fillAmount, 0.f, 1.f);
    if (rc.w <= 0 || rc.h <= 0) return;
    Color c = color;
    c.a *= node().worldAlpha();
    if (c.a <= 0) return;
    Rect px = ctx.canvasToScreen(rc);
    if (image) {
        if (preserveAspect && image->height() > 0) {
            // A 200x100 image in a 300x300 box has ar 2, so w = min(300, 600) = 300, h = 150, and
            // y moves by 75 to centre it.
            const float ar = static_cast<float>(image->width()) / image->height();
            const float w = std::min(px.w, px.h * ar), h = w / ar;
            px = {px.x + (px.w - w) / 2, px.y + (px.h - h) / 2, w, h};
        }
        if (cornerRadius > 0 && !borders.any() && node().rotationZ == 0)
            r.drawRoundedImage(*image, px, cornerRadius * ctx.canvasScale, c);
        else
            r.drawImage(*image, px, c, node().rotationZ, borders, ctx.canvasScale);
    } else if (cornerRadius > 0) {
        r.fillRoundedRect(px, cornerRadius * ctx.canvasScale, c);
    } else {
        r.fillRect(px, c);
    }
}

}  // namespace vz::platform
