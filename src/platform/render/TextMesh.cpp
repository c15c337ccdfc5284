/*
 * Draws text in a box centred on its node; both box and font follow the node's scale.
 */
#include "platform/render/TextMesh.h"

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace vz::platform {

Rect TextMesh::worldBounds() const {
    const Vec3 p = node().worldPosition();
    const Vec3 s = node().worldScale();
    return {p.x - box.x * s.x / 2, p.y - box.y * s.y / 2, box.x * s.x, box.y * s.y};
}

void TextMesh::draw(Renderer& r, const DrawContext& ctx) {
    Color c = color;
    c.a *= node().worldAlpha();
    // World units become pixels: a fontSize of 0.3 at 100 pixels per unit and scale 1 is 30.
    r.drawText(text, ctx.worldToScreen(worldBounds()),
               fontSize * node().worldScale().y * ctx.camera->pixelsPerUnit(), c, align, bold);
}

}  // namespace vz::platform
