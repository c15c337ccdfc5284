#include "editor/grid/DashGridRenderer.h"

#include <algorithm>
#include <cmath>

#include "editor/grid/PatternTile05f.h"
#include "editor/grid/TrackList.h"
#include "platform/grid/CellGrid.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
// A run of `cells` cells drawn as strips of 1, 2, 4, ... cells, so that no strip is cut.
template <typename Fn>
void forPowerRuns(int cells, Fn fn) {
    // Takes the largest strip that still fits, from 32 cells down. A run of 77 becomes 32, 32, 8,
    // 4 and 1, so only six strip lengths are ever asked for.
    int at = 0;
    for (int size = 32; size >= 1; size /= 2)
        while (cells - at >= size) {
            fn(at, size);
            at += size;
        }
}
}  // namespace

Rect DashGridRenderer::worldBounds() const {
    if (!grid) return {};
    const Vec3 o = grid->cellToWorld({0, 0, 0});
    const Vec2 cs = grid->worldCellSize();
    return {o.x, o.y, cs.x * grid->cols(), cs.y * grid->rows()};
}

void DashGridRenderer::draw(Renderer& r, const DrawContext& ctx) {
    lastDrawn_ = 0;
    if (!grid || !ctx.camera) return;
    // What the camera sees between the editor's bars.
    Rect view = ctx.camera->viewRect();
    float topPx, bottomPx;
    if (TrackList::I && TrackList::I->camera.gridWindowPx(topPx, bottomPx)) {
        const float yTop = ctx.camera->screenToWorld({0, topPx}).y,
                    yBottom = ctx.camera->screenToWorld({0, bottomPx}).y;
        view = {view.x, std::max(view.y, yBottom), view.w,
                std::max(0.f, std::min(view.yMax(), yTop) - std::max(view.y, yBottom))};
    }
    Vec3i first, last;
    if (!grid->cellsInRect(view, first, last)) return;
    const Vec2 cs = grid->worldCellSize();
    const float ppu = ctx.camera->pixelsPerUnit();
    const int cellPx = static_cast<int>(std::lround(cs.x * ppu));
    const int cellPyInt = static_cast<int>(std::lround(cs.y * ppu));
    const float cellPy = cs.y * ppu;
    const Color tint{1, 1, 1, color.a * node().worldAlpha()};
    auto kindAt = [&](int x, int y) -> PatternTile05f* {
        const int k = grid->getTile({x, y, 0});
        return k > 0 && k < static_cast<int>(tiles.size()) ? tiles[k] : nullptr;
    };
    // Screen pixel of a cell corner.
    auto corner = [&](int x, int y) { return ctx.camera->worldToScreen(grid->cellToWorld({x, y, 0}).xy()); };
    const int cols = last.x - first.x + 1;

    for (int y = first.y; y <= last.y; ++y) {
        lastDrawn_ += cols;
        // Runs of cells of one kind along this row.
        for (int x = first.x; x <= last.x;) {
            PatternTile05f* kind = kindAt(x, y);
            int end = x;
            while (end + 1 <= last.x && kindAt(end + 1, y) == kind) ++end;
            if (kind && kind->image) {
                for (int cx = x; cx <= end; ++cx) {
                    const Vec2 p = corner(cx, y + 1);
                    r.drawImage(*kind->image,
                                {std::round(p.x), std::round(p.y), static_cast<float>(cellPx), cellPy}, tint);
                }
            } else if (kind) {
                const Vec2 top = corner(x, y + 1), bottom = corner(x, y);
                forPowerRuns(end - x + 1, [&](int at, int n) {
                    const float px = std::round(top.x) + static_cast<float>(at * cellPx);
                    Image* line = kind->strip(PatternTile05f::Strip::Horizontal, n, cellPx);
                    r.drawImage(*line,
                                {px, std::round(bottom.y) - line->height(), static_cast<float>(line->width()),
                                 static_cast<float>(line->height())},
                                tint);
                    if (kind->fill.a > 0) {
                        Image* f = kind->strip(PatternTile05f::Strip::Fill, n, cellPx);
                        r.drawImage(*f,
                                    {px, std::round(top.y), static_cast<float>(f->width()),
                                     static_cast<float>(f->height())},
                                    tint);
                    }
                });
                // The row's top edge when the row above is of another kind (or none).
                if (y == grid->rows() - 1 || kindAt(x, y + 1) != kind) {
                    forPowerRuns(end - x + 1, [&](int at, int n) {
                        Image* line = kind->strip(PatternTile05f::Strip::Horizontal, n, cellPx);
                        r.drawImage(*line,
                                    {std::round(top.x) + static_cast<float>(at * cellPx), std::round(top.y),
                                     static_cast<float>(line->width()), static_cast<float>(line->height())},
                                    tint);
                    });
                }
            }
            x = end + 1;
        }
    }
    // Column edges: runs of rows of one kind, each column's left edge, and the last right edge.
    for (int x = first.x; x <= last.x + 1; ++x) {
        const int cx = std::min(x, grid->cols() - 1);
        for (int y = first.y; y <= last.y;) {
            PatternTile05f* kind = kindAt(cx, y);
            int end = y;
            while (end + 1 <= last.y && kindAt(cx, end + 1) == kind) ++end;
            if (kind && !kind->image) {
                const Vec2 topLeft = corner(x, end + 1);
                forPowerRuns(end - y + 1, [&](int at, int n) {
                    Image* line = kind->strip(PatternTile05f::Strip::Vertical, n, cellPyInt);
                    r.drawImage(
                        *line,
                        {std::round(topLeft.x), std::round(topLeft.y) + static_cast<float>(at * cellPyInt),
                         static_cast<float>(line->width()), static_cast<float>(line->height())},
                        tint);
                });
            }
            y = end + 1;
        }
    }
}

}  // namespace orlenti::Vesmira::comp::TrackList
