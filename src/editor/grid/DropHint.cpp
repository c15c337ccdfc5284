#include "editor/grid/DropHint.h"

#include <algorithm>

#include "editor/grid/TrackList.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/TileBar.h"
#include "editor/tiles/TileOutline.h"
#include "platform/grid/CellGrid.h"
#include "platform/input/Finger.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
// Diagonal stripes over a refused place: it reads as refused whatever the group's colour.
void hatch(Renderer& r, const Rect& px, float thickness, float spacing, Color c) {
    r.pushClip(px);
    // Each line rises to the right by the rectangle's height, so the first starts that far to the
    // left to cover the upper left corner, and the clip trims the excess. For x 100, width 80 and
    // height 40, starts run from 60 to below 180. The spacing must be above 0 or the loop would
    // not end.
    for (float x = px.x - px.h; x < px.x + px.w; x += spacing)
        r.line({x, px.y + px.h}, {x + px.h, px.y}, thickness, c);
    r.popClip();
}

}  // namespace

float DropHint::flashStrength(const Flash& f) const {
    if (flashSeconds <= 0) return 0;
    // Fades in a straight line from 1 to 0: with flashSeconds at 0.4, a flash 0.1 s old has
    // strength 0.75. Unscaled time keeps it fading when game time is slowed or paused.
    const float t = static_cast<float>(Time::unscaledTime() - f.startTime) / flashSeconds;
    return std::clamp(1 - t, 0.f, 1.f);
}

void DropHint::onEnable() {
    whileEnabled(grid_.dragging.onDropRefused.connect(
        [this](AudioPatternTilePresenter05f* t, Vec3i cell) { refused(t, cell); }));
}

void DropHint::onDisable() {
    hints_.clear();
    flashes_.clear();
}

void DropHint::refused(AudioPatternTilePresenter05f* tile, Vec3i cell) {
    TrackList* grid = &grid_;
    if (!tile || !isActiveAndEnabled()) return;
    Flash f;
    f.bar = tile->tileImage ? tile->tileImage->drawnBounds() : Rect{};
    f.cell = cell;
    f.cells = grid->dragging.tileLengthInCells(*tile);
    f.startTime = Time::unscaledTime();
    flashes_.push_back(f);
}

void DropHint::lateUpdate() {
    std::erase_if(flashes_, [this](const Flash& f) { return flashStrength(f) <= 0; });
    hints_.clear();
    TrackList* grid = &grid_;
    if (!grid->dashGrid || grid->dragging.draggingFromPaletteCount() == 0) return;
    // After the tiles followed their fingers this frame: the cell a lift would drop them into.
    for (AudioPatternTilePresenter05f* tile : grid->allPresenters()) {
        Finger* finger = tile->dragFinger.get();
        if (!finger) continue;
        Hint h;
        h.tile = &tile->node();
        h.cell = grid->dashGrid->worldToCell(tile->node().worldPosition());
        h.cells = grid->dragging.tileLengthInCells(*tile);
        h.allowed =
            grid->dragging.gridVisibleAt(finger->screenPosition) && grid->dragging.canDrop(tile, h.cell);
        h.color = !h.allowed ? refusedColor : tile->tileImage ? tile->tileImage->color.withAlpha(1) : Color{};
        hints_.push_back(h);
    }
}

Rect DropHint::cellsRect(Vec3i cell, int cells) const {
    TrackList* grid = &grid_;
    if (!grid->dashGrid) return {};
    const Vec3 corner = grid->dashGrid->cellToWorld(cell);
    const Vec2 cs = grid->dashGrid->worldCellSize();
    // Inside the cells as a bar there would be drawn.
    return TileBar::inset({corner.x, corner.y, cs.x * static_cast<float>(cells), cs.y}, TileBar::kMargin);
}

Rect DropHint::worldBounds() const {
    // Hints follow fingers anywhere over the world; drawing is cheap when there are none.
    return {-1e5f, -1e5f, 2e5f, 2e5f};
}

void DropHint::draw(Renderer& r, const DrawContext& ctx) {
    if (!ctx.camera || (hints_.empty() && flashes_.empty()) || !grid_.dashGrid) return;
    const float canvasScale =
        RenderSystem::canvasScaleFor(ctx.camera->screenWidth(), ctx.camera->screenHeight());
    const float t = std::max(2.f, outlineCanvasUnits * canvasScale);
    const float radius = TileBar::kCornerRadius * ctx.camera->pixelsPerUnit();
    const float alpha = color.a * node().worldAlpha();
    // Over the dragged tiles: a dark edge keeps the outline readable on any tile's colour.
    const Color edge{0, 0, 0, 0.55f * alpha};
    const float e = std::max(1.f, t / 3);
    auto outline = [&](const Rect& px, Color c) {
        TileOutline::stroke(r, {px.x - e, px.y - e, px.w + 2 * e, px.h + 2 * e}, radius + e, t + 2 * e, edge);
        TileOutline::stroke(r, px, radius, t, c);
    };
    for (const Hint& h : hints_) {
        const Rect px = ctx.worldToScreen(cellsRect(h.cell, h.cells));
        if (!h.allowed) {
            r.fillRoundedRect(px, radius, h.color.withAlpha(fillAlpha * alpha));
            hatch(r, px, t / 2, 3 * t, h.color.withAlpha(0.5f * alpha));
        }
        outline(px, h.color.withAlpha(alpha));
    }
    for (const Flash& f : flashes_) {
        const float k = flashStrength(f) * alpha;
        if (k <= 0) continue;
        r.fillRoundedRect(ctx.worldToScreen(f.bar), radius, refusedColor.withAlpha(0.85f * k));
        TileOutline::stroke(r, ctx.worldToScreen(cellsRect(f.cell, f.cells)), radius, t,
                            refusedColor.withAlpha(k));
    }
}

}  // namespace orlenti::Vesmira::comp::TrackList
