#include "editor/tiles/PatternPopupMarks.h"

#include <algorithm>

#include "editor/grid/TrackList.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/PatternPopup.h"
#include "editor/tiles/TileBar.h"
#include "editor/tiles/TileOutline.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
AudioPatternTilePresenter05f* tileOf(const NodeRef& ref) {
    Node* n = ref.get();
    return n ? n->getComponent<AudioPatternTilePresenter05f>() : nullptr;
}

// Not picked up since it was made: never dragged and never placed.
bool awaitingDrag(const AudioPatternTilePresenter05f* t) {
    // A tile that is gone counts as not waiting, which lets lateUpdate drop its reference.
    return t && !t->dragFinger && !t->wasAlreadySuccesfullyDropped();
}
}  // namespace

AudioPatternTilePresenter05f* PatternPopupMarks::markedTile() const {
    const TilePopup& popup = grid_.tilePopup;
    if (!popup.uiPatternPopup() || !popup.patternPopup) return nullptr;
    return popup.patternPopup->presenter();
}

std::vector<AudioPatternTilePresenter05f*> PatternPopupMarks::copiesAwaitingDrag() const {
    std::vector<AudioPatternTilePresenter05f*> out;
    // Filtered again here, since a copy may have been picked up after the last lateUpdate.
    for (const NodeRef& ref : copies_)
        if (AudioPatternTilePresenter05f* t = tileOf(ref); awaitingDrag(t)) out.push_back(t);
    return out;
}

void PatternPopupMarks::onEnable() {
    whileEnabled(grid_.tilePopup.onPatternDuplicated.connect([this](AudioPatternTilePresenter05f* copy) {
        if (copy) copies_.emplace_back(&copy->node());
    }));
}

void PatternPopupMarks::onDisable() { copies_.clear(); }

void PatternPopupMarks::lateUpdate() {
    // Once picked up a copy is an ordinary tile, placed or thrown away: its hint is done.
    std::erase_if(copies_, [](const NodeRef& ref) { return !awaitingDrag(tileOf(ref)); });
}

// The marks move with tiles and have sizes in pixels, so a rectangle reaching 100000 units each
// way from the origin stands in for tight bounds.
Rect PatternPopupMarks::worldBounds() const { return {-1e5f, -1e5f, 2e5f, 2e5f}; }

Rect PatternPopupMarks::barPx(const AudioPatternTilePresenter05f& tile, const DrawContext& ctx) {
    const TileBar* bar = tile.tileImage;
    if (!bar || !bar->isActiveAndEnabled()) return {};
    return ctx.worldToScreen(bar->drawnBounds());
}

void PatternPopupMarks::draw(Renderer& r, const DrawContext& ctx) {
    AudioPatternTilePresenter05f* marked = markedTile();
    if (!ctx.camera || (!marked && copies_.empty())) return;
    const int sw = ctx.camera->screenWidth(), sh = ctx.camera->screenHeight();
    const float scale = RenderSystem::canvasScaleFor(sw, sh);
    const float t = std::max(2.f, outlineCanvasUnits * scale);
    const float alpha = color.a * node().worldAlpha();
    auto ring = [&](const AudioPatternTilePresenter05f& tile) {
        const Rect px = barPx(tile, ctx);
        if (px.w <= 0) return px;
        // Just outside the bar, leaving a gap so the tile's own edge stays visible.
        const float out = t * 1.5f;
        const float radius = tile.tileImage->cornerRadius * ctx.camera->pixelsPerUnit() + out;
        TileOutline::stroke(r, {px.x - out, px.y - out, px.w + 2 * out, px.h + 2 * out}, radius, t,
                            outlineColor.withAlpha(outlineColor.a * alpha));
        return px;
    };
    if (marked) ring(*marked);
    float gridTop = 0, gridBottom = static_cast<float>(sh);
    grid_.camera.gridWindowPx(gridTop, gridBottom);
    const float textPx = hintTextCanvasUnits * scale;
    for (AudioPatternTilePresenter05f* copy : copiesAwaitingDrag()) {
        const Rect bar = ring(*copy);
        if (bar.w <= 0) continue;
        const Vec2 text = r.measureText(kCopyHint, textPx, true);
        const float pad = 0.9f * textPx, h = 1.7f * textPx, w = text.x + 2 * pad, gap = 3 * t;
        float x = bar.x + bar.w / 2 - w / 2;
        x = std::clamp(x, 4.f, std::max(4.f, static_cast<float>(sw) - w - 4));
        // Over the copy, or under it when the top bar would hide the hint.
        float y = bar.y - gap - h;
        if (y < gridTop) y = bar.y + bar.h + gap;
        const Rect pill{x, y, w, h};
        r.fillRoundedRect(pill, h / 2, hintBackground.withAlpha(hintBackground.a * alpha));
        r.drawText(kCopyHint, pill, textPx, hintTextColor.withAlpha(hintTextColor.a * alpha),
                   TextAlign::Center, true);
    }
}

}  // namespace orlenti::Vesmira::comp::TrackList
