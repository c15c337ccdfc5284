/*
 * Draws the label in the node's screen rectangle, with inherited alpha and a font size that
 * follows the canvas and node scale.
 */
#include "platform/render/UIText.h"

#include "platform/scene/Node.h"

namespace vz::platform {

void UIText::draw(Renderer& r, const DrawContext& ctx) {
    Color c = color;
    c.a *= node().worldAlpha();
    r.drawText(text, ctx.canvasToScreen(node().worldRect()), fontSize * ctx.canvasScale * node().scale.y, c,
               align, bold);
}

}  // namespace vz::platform
