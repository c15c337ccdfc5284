#include "editor/tiles/TileLabel.h"

#include "editor/grid/TrackList.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

Rect TileLabel::worldBounds() const {
    const Vec3 p = node().worldPosition();
    const Vec3 s = node().worldScale();
    const float cx = p.x + offset.x * s.x, cy = p.y + offset.y * s.y;
    return {cx - box.x * s.x / 2, cy - box.y * s.y / 2, box.x * s.x, box.y * s.y};
}

void TileLabel::draw(Renderer& r, const DrawContext& ctx) {
    const Rect px = ctx.worldToScreen(worldBounds());
    float top, bottom;
    if (TrackList::I && TrackList::I->camera.gridWindowPx(top, bottom) &&
        (px.y >= bottom || px.y + px.h <= top))
        return;
    Color c = color;
    c.a *= node().worldAlpha();
    r.drawText(text, px, fontSize * node().worldScale().y * ctx.camera->pixelsPerUnit(), c, align, bold);
}

}  // namespace orlenti::Vesmira::comp::TrackList
