/*
 * Draws a tile's bar in whole screen pixels. The world rectangle is shrunk by the margin, turned
 * into pixels and dropped if it lies outside the grid's window. A bar without an image is then put
 * together from pieces cached by the grid, with its long middle cut to the screen.
 */
#include "editor/TileBar.h"

#include <algorithm>
#include <cmath>

#include "editor/TileBarPieces.h"
#include "editor/TrackList.h"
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

void TileBar::draw(Renderer& r, const DrawContext& ctx) {
    Rect b = worldBounds();
    // The margin is capped at a quarter of each side, so at least half of a very small bar
    // remains.
    const float mx = std::min(margin, b.w / 4), my = std::min(margin, b.h / 4);
    b = {b.x + mx, b.y + my, b.w - 2 * mx, b.h - 2 * my};
    const Rect px = ctx.worldToScreen(b);
    float top, bottom;
    if (TrackList::I && TrackList::I->gridWindowPx(top, bottom) && (px.y >= bottom || px.y + px.h <= top)) return;
    Color c = color;
    c.a *= node().worldAlpha();
    const float ppu = ctx.camera->pixelsPerUnit();
    if (image) {
        r.drawImage(*image, px, Color{1, 1, 1, c.a}, 0, borders, ppu / borderPixelsPerUnit);
        return;
    }
    // Whole pixels: the pieces are copied one to one.
    const float x0 = std::round(px.x), y0 = std::round(px.y);
    // The width comes from two rounded edges: 10.4 to 30.7 gives 31 - 10 = 21. The height is
    // rounded by itself, so bars of one height share pieces whatever their y.
    const int w = static_cast<int>(std::lround(px.x + px.w) - x0), h = static_cast<int>(std::lround(px.h));
    if (w <= 0 || h <= 0) return;
    const int radius = std::min({static_cast<int>(std::lround(cornerRadius * ppu * node().worldScale().y)), w / 2, h / 2});
    const uint32_t rgba = (uint32_t{byte(c.r)} << 24) | (uint32_t{byte(c.g)} << 16) | (uint32_t{byte(c.b)} << 8) | byte(c.a);
    // The piece cache belongs to the grid; without a grid the bar is filled directly and has no
    // light band.
    if (!TrackList::I) {
        r.fillRoundedRect({x0, y0, static_cast<float>(w), static_cast<float>(h)}, static_cast<float>(radius), c);
        return;
    }
    const TileBarPieces::Pieces& p = TrackList::I->barPieces.piecesFor(rgba, h, radius);
    // Colour and alpha are already in the pieces, so the tint has to stay white.
    const Color white{1, 1, 1, 1};
    if (radius > 0) {
        r.drawImage(*p.left, {x0, y0, static_cast<float>(radius), static_cast<float>(h)}, white);
        r.drawImage(*p.right, {x0 + w - radius, y0, static_cast<float>(radius), static_cast<float>(h)}, white);
    }
    const float midL = x0 + radius, midR = x0 + w - radius;
    if (midR <= midL) return;
    if (c.a >= 1) {
        // Opaque: the body and its band are plain fills, the fastest thing to draw.
        const float screenW = static_cast<float>(ctx.camera->screenWidth());
        const float l = std::max(midL, -1.f), rr = std::min(midR, screenW + 1);
        if (rr <= l) return;
        r.fillRect({l, y0, rr - l, static_cast<float>(h)}, c);
        r.fillRect({l, y0 + TileBarPieces::bandTop(h), rr - l, static_cast<float>(TileBarPieces::bandHeight(h))}, TileBarPieces::bandColor(c));
        return;
    }
    // Translucent (fading): middle pieces copied along the bar, the last one clipped.
    const float screenW = static_cast<float>(ctx.camera->screenWidth());
    // Pieces wholly left of the screen are skipped: with midL at -600, two are skipped and drawing
    // starts at -88.
    const float skipped = std::max(0.f, std::floor((0 - midL) / TileBarPieces::MIDDLE_WIDTH));
    const float from = midL + skipped * TileBarPieces::MIDDLE_WIDTH;
    const float to = std::min(midR, screenW);
    // A middle of 300 pixels takes two pieces, 212 pixels too many; unclipped, they would be
    // blended over the right cap.
    const bool clip = std::fmod(midR - midL, static_cast<float>(TileBarPieces::MIDDLE_WIDTH)) != 0;
    if (clip) r.pushClip({midL, y0, midR - midL, static_cast<float>(h)});
    for (float x = from; x < to; x += TileBarPieces::MIDDLE_WIDTH)
        r.drawImage(*p.middle, {x, y0, static_cast<float>(TileBarPieces::MIDDLE_WIDTH), static_cast<float>(h)}, white);
    if (clip) r.popClip();
}

}  // namespace orlenti::Vesmira::comp::TrackList
