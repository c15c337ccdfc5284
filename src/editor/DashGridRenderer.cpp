/*
 * Draws the tiles of a cell grid that lie in the camera's view. The grid supplies the visible cell
 * range and each cell's kind, the kind selects a tile, and the tile supplies an image for the
 * current cell size in pixels.
 */
#include "editor/DashGridRenderer.h"

#include <cmath>

#include "editor/PatternTile05f.h"
#include "platform/grid/CellGrid.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

Rect DashGridRenderer::worldBounds() const {
    if (!grid) return {};
    const Vec3 o = grid->cellToWorld({0, 0, 0});
    const Vec2 cs = grid->worldCellSize();
    return {o.x, o.y, cs.x * grid->cols(), cs.y * grid->rows()};
}

void DashGridRenderer::draw(Renderer& r, const DrawContext& ctx) {
    // Reset before the early returns, so a pass that draws nothing reports 0.
    lastDrawn_ = 0;
    if (!grid || !ctx.camera) return;
    Vec3i first, last;
    if (!grid->cellsInRect(ctx.camera->viewRect(), first, last)) return;
    const Vec2 cs = grid->worldCellSize();
    const float ppu = ctx.camera->pixelsPerUnit();
    const int sizePx = static_cast<int>(std::lround(cs.x * ppu));
    const Color tint{1, 1, 1, color.a * node().worldAlpha()};
    // Both ends of the range are included.
    for (int y = first.y; y <= last.y; ++y) {
        for (int x = first.x; x <= last.x; ++x) {
            const int kind = grid->getTile({x, y, 0});
            // Kind is a direct index into tiles, with 0 and below meaning nothing to draw; kinds
            // past the end and empty slots are skipped too.
            if (kind <= 0 || kind >= static_cast<int>(tiles.size()) || !tiles[kind]) continue;
            const Vec3 c = grid->cellToWorld({x, y, 0});
            const Rect px = ctx.worldToScreen({c.x, c.y, cs.x, cs.y});
            r.drawImage(*tiles[kind]->imageFor(sizePx), px, tint);
            ++lastDrawn_;
        }
    }
}

}  // namespace orlenti::Vesmira::comp::TrackList
