#include "editor/TileBar.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

Rect TileBar::worldBounds() const {
    const Vec3 p = node().worldPosition();
    const Vec3 s = node().worldScale();
    const float w = size.x * s.x, h = size.y * s.y;
    return {p.x, p.y - h / 2, w, h};
}

void TileBar::draw(Renderer& r, const DrawContext& ctx) {
    Rect b = worldBounds();
    const float mx = std::min(margin, b.w / 4), my = std::min(margin, b.h / 4);
    b = {b.x + mx, b.y + my, b.w - 2 * mx, b.h - 2 * my};
    const Rect px = ctx.worldToScreen(b);
    Color c = color;
    c.a *= node().worldAlpha();
    const float ppu = ctx.camera->pixelsPerUnit();
    if (image) {
        r.drawImage(*image, px, Color{1, 1, 1, c.a}, 0, borders, ppu / borderPixelsPerUnit);
        return;
    }
    const float radius = std::min(cornerRadius * ppu * node().worldScale().y, std::min(px.w, px.h) / 2);
    r.fillRoundedRect(px, radius, c);
    // A lighter band along the top edge gives the bar some depth.
    const Rect top{px.x + radius, px.y + px.h * 0.08f, std::max(0.f, px.w - 2 * radius), px.h * 0.06f};
    if (top.w > 0) r.fillRect(top, Color{1, 1, 1, 0.18f * c.a});
}

}  // namespace orlenti::Vesmira::comp::TrackList
