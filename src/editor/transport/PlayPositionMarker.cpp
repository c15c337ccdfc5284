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
    // Four thicknesses to each side, where draw gives the head a radius of three; the added height
    // covers the half of the circle above topY.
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
    const float head = std::max(3.f, thickness * 3 * ppu);
    // Only between the editor's bars, and under the column numbers while they show: the head
    // hangs from their lower edge, also when the grid's top has gone up behind them.
    float top, bottom;
    const bool clip = TrackList::I && TrackList::I->camera.gridWindowPx(top, bottom);
    if (clip) {
        top += numbersBandPx(ppu);
        b.y = std::min(b.y, bottom);
        a.y = std::max(a.y, top);
        if (b.y <= a.y) return;
        r.pushClip({a.x - head - 1, top, 2 * head + 2, b.y - top});
    }
    r.line(a, b, std::max(1.f, thickness * ppu), c);
    r.fillCircle(a, head, c);
    if (clip) r.popClip();
}

float PlayPositionMarker::numbersBandPx(float ppu) {
    const TrackList* grid = TrackList::I;
    if (!grid || !grid->scene.columnHeadersContainer.activeInHierarchy() ||
        grid->scene.columnHeadersContainer.childCount() == 0)
        return 0;
    return grid->headers.columnHeaderTemplate.size.y * ppu;
}

}  // namespace orlenti::Vesmira::comp::TrackList
