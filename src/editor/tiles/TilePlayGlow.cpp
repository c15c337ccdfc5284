#include "editor/tiles/TilePlayGlow.h"

#include <algorithm>
#include <cmath>

#include "editor/grid/TrackList.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/TileBar.h"
#include "editor/tiles/TileBarPieces.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
// How fast a beat's flash fades: at this rate it is nearly gone before the next beat.
constexpr double kFade = 4.0;
}  // namespace

float TilePlayGlow::alphaAt(float x, float x0, float x1, double beat) {
    if (!(x >= x0 && x < x1)) return 0;
    const double into = std::max(0.0, beat - std::floor(beat));
    return BASE_ALPHA + PULSE_ALPHA * static_cast<float>(std::exp(-kFade * into));
}

float TilePlayGlow::currentAlpha() const {
    const TrackList* grid = TrackList::I;
    if (!grid || !bar || !tile || !grid->transport.isPlaying()) return 0;
    // Only a tile lying on the grid: not one in the finger or on its way back. (A take being
    // recorded ends at the play position, so it stays unlit until played back.)
    if (!tile->wasAlreadySuccesfullyDropped() || tile->dragFinger) return 0;
    const Rect b = bar->worldBounds();
    const double barSeconds = grid->playPosition.barLengthMs / 1000.0;
    const double beat = barSeconds > 0 ? grid->playPosition.indicatorTimePos / barSeconds * BEATS_PER_BAR : 0;
    return alphaAt(grid->scene.iTransform.worldPosition().x, b.x, b.x + b.w, beat);
}

Rect TilePlayGlow::worldBounds() const { return bar ? bar->worldBounds() : Rect{}; }

void TilePlayGlow::draw(Renderer& r, const DrawContext& ctx) {
    if (!bar || !bar->isActiveAndEnabled()) return;
    const float a = currentAlpha() * node().worldAlpha();
    if (a <= 0) return;
    // The bar's own rectangle, in whole pixels as the bar is drawn.
    const Rect px = ctx.worldToScreen(bar->drawnBounds());
    float top, bottom;
    if (TrackList::I->camera.gridWindowPx(top, bottom) && (px.y >= bottom || px.y + px.h <= top)) return;
    const float x0 = std::round(px.x), y0 = std::round(px.y);
    const int w = static_cast<int>(std::lround(px.x + px.w) - x0), h = static_cast<int>(std::lround(px.h));
    if (w <= 0 || h <= 0) return;
    // Rounded like the bar: its corner radius, or a pack image's border scaled to the height.
    const float ppu = ctx.camera->pixelsPerUnit();
    int radius = static_cast<int>(std::lround(bar->cornerRadius * ppu * node().worldScale().y));
    if (bar->image && bar->image->height() > 0)
        radius = static_cast<int>(std::lround(bar->borders.left * h / bar->image->height()));
    radius = std::clamp(radius, 0, std::min(w / 2, h / 2));
    const TileBarPieces::Pieces& p = TrackList::I->barPieces.piecesFor(0xFFFFFFFFu, h, radius);
    const Color veil{1, 1, 1, a};
    const int capL = std::min(p.left->width(), w / 2), capR = std::min(p.right->width(), w / 2);
    r.pushClip({x0, y0, static_cast<float>(w), static_cast<float>(h)});
    r.drawImage(*p.left, {x0, y0, static_cast<float>(p.left->width()), static_cast<float>(h)}, veil);
    r.drawImage(*p.right, {x0 + w - capR, y0, static_cast<float>(p.right->width()), static_cast<float>(h)},
                veil);
    const float screenW = static_cast<float>(ctx.camera->screenWidth());
    const float l = std::max(x0 + capL, -1.f), rr = std::min(x0 + w - capR, screenW + 1);
    if (rr > l) r.fillRect({l, y0, rr - l, static_cast<float>(h)}, veil);
    r.popClip();
}

}  // namespace orlenti::Vesmira::comp::TrackList
