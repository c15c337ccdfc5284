#include "platform/render/UIText.h"

#include "platform/scene/Node.h"

namespace vz::platform {

void UIText::draw(Renderer& r, const DrawContext& ctx) {
    Color c = color;
    c.a *= node().worldAlpha();
    const Rect px = ctx.canvasToScreen(node().worldRect());
    const float sizePx = fontSize * ctx.canvasScale * node().scale.y;
    noteDrawn(px, sizePx, ctx);
    r.drawText(text, px, sizePx, c, align, bold);
}

void UIText::noteDrawn(const Rect& px, float sizePx, const DrawContext& ctx) {
    drawnPx_ = px;
    drawnSizePx_ = sizePx;
    drawnScale_ = ctx.canvasScale > 0 ? ctx.canvasScale : 1;
    drawnScreenH_ = ctx.screenH;
}

Rect UIText::drawnTextRect(Renderer& r) const {
    const std::string& shown = drawnText();
    if (drawnSizePx_ <= 0 || shown.empty()) return {};
    const Vec2 size = r.measureText(shown, drawnSizePx_, bold);
    float x = drawnPx_.x;
    if (align == TextAlign::Center) x = drawnPx_.x + (drawnPx_.w - size.x) / 2;
    if (align == TextAlign::Right) x = drawnPx_.x + drawnPx_.w - size.x;
    const float y = drawnPx_.y + (drawnPx_.h - size.y) / 2;  // screen pixels, y down
    return {x / drawnScale_, (static_cast<float>(drawnScreenH_) - y - size.y) / drawnScale_,
            size.x / drawnScale_, size.y / drawnScale_};
}

}  // namespace vz::platform
