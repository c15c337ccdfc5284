#include "editor/tiles/TileBar.h"

#include <algorithm>
#include <cmath>

#include "editor/grid/TrackList.h"
#include "editor/tiles/TileBarPieces.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

Rect TileBar::worldBounds() const {
    const Vec3 p = node().worldPosition();
    const Vec3 s = node().worldScale();
    const float w = size.x * s.x, h = size.y * s.y;
    return {p.x, p.y - h / 2, w, h};
}

Rect TileBar::inset(const Rect& r, float m) {
    // A bar 0.12 wide with margin 0.05 loses only 0.03 a side and keeps 0.06, so a tiny tile still
    // shows.
    const float mx = std::min(m, r.w / 4), my = std::min(m, r.h / 4);
    return {r.x + mx, r.y + my, r.w - 2 * mx, r.h - 2 * my};
}

void TileBar::draw(Renderer& r, const DrawContext& ctx) {
    const Rect px = ctx.worldToScreen(drawnBounds());
    float top, bottom;
    if (TrackList::I && TrackList::I->camera.gridWindowPx(top, bottom) &&
        (px.y >= bottom || px.y + px.h <= top))
        return;
    Color c = color;
    c.a *= node().worldAlpha();
    const float ppu = ctx.camera->pixelsPerUnit();
    if (image && !TrackList::I) {
        r.drawImage(*image, px, Color{1, 1, 1, c.a}, 0, borders, ppu / borderPixelsPerUnit);
        return;
    }
    // Whole pixels: the pieces are copied one to one.
    const float x0 = std::round(px.x), y0 = std::round(px.y);
    const int w = static_cast<int>(std::lround(px.x + px.w) - x0), h = static_cast<int>(std::lround(px.h));
    if (w <= 0 || h <= 0) return;
    const Color white{1, 1, 1, c.a};
    if (image) {
        // A pack's tile image: its borders scaled with the height, its centre repeated.
        const TileBarPieces::Pieces& p = TrackList::I->barPieces.piecesForImage(
            image, h, static_cast<int>(borders.left), static_cast<int>(borders.right));
        drawPieces(r, p, x0, y0, w, h, ctx.camera->screenWidth(), white);
        return;
    }
    const int radius =
        std::min({static_cast<int>(std::lround(cornerRadius * ppu * node().worldScale().y)), w / 2, h / 2});
    const uint32_t rgba =
        (uint32_t{byte(c.r)} << 24) | (uint32_t{byte(c.g)} << 16) | (uint32_t{byte(c.b)} << 8) | byte(c.a);
    if (!TrackList::I) {
        r.fillRoundedRect({x0, y0, static_cast<float>(w), static_cast<float>(h)}, static_cast<float>(radius),
                          c);
        return;
    }
    const TileBarPieces::Pieces& p = TrackList::I->barPieces.piecesFor(rgba, h, radius);
    if (c.a < 1) {
        drawPieces(r, p, x0, y0, w, h, ctx.camera->screenWidth(), Color{1, 1, 1, 1});
        return;
    }
    // Opaque: caps copied, the body and its band plain fills, the fastest things to draw.
    r.drawImage(*p.left, {x0, y0, static_cast<float>(p.left->width()), static_cast<float>(h)}, white);
    r.drawImage(*p.right,
                {x0 + w - p.right->width(), y0, static_cast<float>(p.right->width()), static_cast<float>(h)},
                white);
    const float midL = x0 + p.left->width(), midR = x0 + w - p.right->width();
    const float screenW = static_cast<float>(ctx.camera->screenWidth());
    const float l = std::max(midL, -1.f), rr = std::min(midR, screenW + 1);
    if (rr <= l) return;
    r.fillRect({l, y0, rr - l, static_cast<float>(h)}, c);
    r.fillRect({l, y0 + TileBarPieces::bandTop(h), rr - l, static_cast<float>(TileBarPieces::bandHeight(h))},
               TileBarPieces::bandColor(c));
}

void TileBar::drawPieces(Renderer& r, const TileBarPieces::Pieces& p, float x0, float y0, int w, int h,
                         int screenWidth, Color tint) {
    const float lw = static_cast<float>(std::min(p.left->width(), w / 2));
    const float rw = static_cast<float>(std::min(p.right->width(), w / 2));
    r.drawImage(*p.left, {x0, y0, static_cast<float>(p.left->width()), static_cast<float>(h)}, tint);
    r.drawImage(*p.right, {x0 + w - rw, y0, static_cast<float>(p.right->width()), static_cast<float>(h)},
                tint);
    // Middle pieces, only where the screen shows them; the last one is clipped.
    const float midL = x0 + lw, midR = x0 + w - rw;
    if (midR <= midL) return;
    const float piece = static_cast<float>(TileBarPieces::MIDDLE_WIDTH);
    // Skips whole pieces left of the screen, which keeps the repeat tied to the bar: with pieces
    // 100 wide and midL -250, two are skipped and from is -50.
    const float from = midL + std::max(0.f, std::floor((0 - midL) / piece)) * piece;
    const float to = std::min(midR, static_cast<float>(screenWidth));
    // The last piece may reach past midR; unclipped it would cover the right cap, which is already
    // drawn.
    r.pushClip({midL, y0, midR - midL, static_cast<float>(h)});
    for (float x = from; x < to; x += piece)
        r.drawImage(*p.middle, {x, y0, piece, static_cast<float>(h)}, tint);
    r.popClip();
}

}  // namespace orlenti::Vesmira::comp::TrackList
