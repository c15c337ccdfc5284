#include "editor/TileBar.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "editor/TrackList.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
constexpr int kMiddleWidth = 256;  // pixels of one middle piece
constexpr size_t kMaxCached = 192;

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// The light band along the top of a bar `h` pixels high.
int bandTop(int h) { return static_cast<int>(std::lround(h * 0.08f)); }
int bandHeight(int h) { return std::max(1, h * 6 / 100); }
constexpr float kBandLight = 0.18f;
Color bandColor(Color c) {
    return {c.r + (1 - c.r) * kBandLight, c.g + (1 - c.g) * kBandLight, c.b + (1 - c.b) * kBandLight, c.a};
}

std::unordered_map<uint64_t, TileBar::Pieces*>& cache() {
    static std::unordered_map<uint64_t, TileBar::Pieces*> c;
    return c;
}

// Pixels of a bar piece `w` wide out of a bar `barW` wide starting at `x0` of it: rounded
// corners (anti-aliased) of `radius`, a light band near the top edge.
ImagePtr renderPiece(uint32_t rgba, int x0, int w, int barW, int h, int radius) {
    const float r = ((rgba >> 24) & 0xff) / 255.f, g = ((rgba >> 16) & 0xff) / 255.f, b = ((rgba >> 8) & 0xff) / 255.f,
                a = (rgba & 0xff) / 255.f;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    const int top = bandTop(h), bottom = top + bandHeight(h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int bx = x0 + x;
            // Distance into a corner's circle decides the coverage there.
            float cover = 1;
            const float cx = bx < radius ? radius - 0.5f : bx >= barW - radius ? barW - radius - 0.5f : bx;
            const float cy = y < radius ? radius - 0.5f : y >= h - radius ? h - radius - 0.5f : y;
            if (cx != bx || cy != y) {
                const float d = std::hypot(bx - cx, y - cy);
                cover = std::clamp(radius - d + 0.5f, 0.f, 1.f);
            }
            const bool band = y >= top && y < bottom && bx >= radius && bx < barW - radius;
            const float k = band ? kBandLight : 0;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = byte(r + (1 - r) * k);
            p[1] = byte(g + (1 - g) * k);
            p[2] = byte(b + (1 - b) * k);
            p[3] = byte(a * cover);
        }
    }
    return std::make_shared<Image>(w, h, std::move(px));
}
}  // namespace

size_t TileBar::cachedPieces() { return cache().size(); }

const TileBar::Pieces& TileBar::piecesFor(uint32_t rgba, int h, int radius) {
    const uint64_t key = (static_cast<uint64_t>(rgba) << 32) | (static_cast<uint64_t>(h & 0xffff) << 16) |
                         static_cast<uint64_t>(radius & 0xffff);
    auto& c = cache();
    auto it = c.find(key);
    if (it != c.end()) return *it->second;
    if (c.size() >= kMaxCached) {
        for (auto& [k, v] : c) delete v;
        c.clear();
    }
    // The middle piece is cut from the middle of a bar wide enough to hold it whole.
    const int barW = kMiddleWidth + 2 * radius;
    auto* p = new Pieces{renderPiece(rgba, 0, std::max(1, radius), barW, h, radius),
                         renderPiece(rgba, radius, kMiddleWidth, barW, h, radius),
                         renderPiece(rgba, barW - radius, std::max(1, radius), barW, h, radius)};
    c.emplace(key, p);
    return *p;
}

Rect TileBar::worldBounds() const {
    const Vec3 p = node().worldPosition();
    const Vec3 s = node().worldScale();
    const float w = size.x * s.x, h = size.y * s.y;
    return {p.x, p.y - h / 2, w, h};
}

void TileBar::draw(Renderer& r, const DrawContext& ctx) {
    Rect b = worldBounds();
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
    const int w = static_cast<int>(std::lround(px.x + px.w) - x0), h = static_cast<int>(std::lround(px.h));
    if (w <= 0 || h <= 0) return;
    const int radius = std::min({static_cast<int>(std::lround(cornerRadius * ppu * node().worldScale().y)), w / 2, h / 2});
    const uint32_t rgba = (uint32_t{byte(c.r)} << 24) | (uint32_t{byte(c.g)} << 16) | (uint32_t{byte(c.b)} << 8) | byte(c.a);
    const Pieces& p = piecesFor(rgba, h, radius);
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
        r.fillRect({l, y0 + bandTop(h), rr - l, static_cast<float>(bandHeight(h))}, bandColor(c));
        return;
    }
    // Translucent (fading): middle pieces copied along the bar, the last one clipped.
    const float screenW = static_cast<float>(ctx.camera->screenWidth());
    const float skipped = std::max(0.f, std::floor((0 - midL) / kMiddleWidth));
    const float from = midL + skipped * kMiddleWidth;
    const float to = std::min(midR, screenW);
    const bool clip = std::fmod(midR - midL, static_cast<float>(kMiddleWidth)) != 0;
    if (clip) r.pushClip({midL, y0, midR - midL, static_cast<float>(h)});
    for (float x = from; x < to; x += kMiddleWidth)
        r.drawImage(*p.middle, {x, y0, static_cast<float>(kMiddleWidth), static_cast<float>(h)}, white);
    if (clip) r.popClip();
}

}  // namespace orlenti::Vesmira::comp::TrackList
