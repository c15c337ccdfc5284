#include "editor/transport/PlayPositionMarker.h"

#include <algorithm>

#include "editor/grid/TrackList.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

Rect PlayPositionMarker::worldBounds() const {
    const float x = node().worldPosition().x;
    const float head = thickness * 4;
    return {x - head, bottomY, head * 2, topY - bottomY + head};
}

void PlayPositionMarker::draw(Renderer& r, const DrawContext& ctx) {
    const float x = node().worldPosition().x;
    const float ppu = ctx.camera->pixelsPerUnit();
    Color c = color;
    c.a *= node().worldAlpha();
    Vec2 a = ctx.camera->worldToScreen({x, topY});
    Vec2 b = ctx.camera->worldToScreen({x, bottomY});
    // Only between the editor's bars.
    float top, bottom;
    if (TrackList::I && TrackList::I->gridWindowPx(top, bottom)) {
        b.y = std::min(b.y, bottom);
        if (a.y < top) a.y = top;
        if (b.y <= a.y) return;
    }
    r.line(a, b, std::max(1.f, thickness * ppu), c);
    r.fillCircle(a, std::max(3.f, thickness * 3 * ppu), c);
}

}  // namespace orlenti::Vesmira::comp::TrackList
