/*
 * Maps world rectangles to the screen and draws sprites as a tinted image, a rounded shape or a
 * plain rectangle, in that order of choice.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace vz::platform {

Rect DrawContext::worldToScreen(const Rect& r) const {
    // A world rectangle's y is its lower edge, so the corner mapped is y + h, the top left on
    // screen.
    const Vec2 a = camera->worldToScreen({r.x, r.y + r.h});
    const float ppu = camera->pixelsPerUnit();
    return {a.x, a.y, r.w * ppu, r.h * ppu};
}

Rect SpriteRenderer::worldBounds() const {
    const Vec3 p = node().worldPosition();
    const Vec3 s = node().worldScale();
    const float w = size.x * s.x, h = size.y * s.y;
    return {p.x - w / 2, p.y - h / 2, w, h};
}

void SpriteRenderer::draw(Renderer& r, const DrawContext& ctx) {
    const Rect px = ctx.worldToScreen(worldBounds());
    Color c = color;
    c.a *= node().worldAlpha();
    if (image) {
        // At 50 screen pixels per unit and 100 border pixels per unit, a 20 pixel border draws 10
        // wide.
        const float bs = ctx.camera->pixelsPerUnit() / borderPixelsPerUnit;
        r.drawImage(*image, px, c, node().rotationZ, borders, bs);
    } else if (cornerRadius > 0) {
        r.fillRoundedRect(px, cornerRadius * ctx.camera->pixelsPerUnit() * node().worldScale().y, c);
    } else {
        r.fillRect(px, c);
    }
}

}  // namespace vz::platform
