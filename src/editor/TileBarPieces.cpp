#include "editor/TileBarPieces.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
constexpr size_t kMaxCached = 192;

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

constexpr float kBandLight = 0.18f;

// Pixels of a bar piece `w` wide out of a bar `barW` wide starting at `x0` of it: rounded
// corners (anti-aliased) of `radius`, a light band near the top edge.
ImagePtr renderPiece(uint32_t rgba, int x0, int w, int barW, int h, int radius) {
    const float r = ((rgba >> 24) & 0xff) / 255.f, g = ((rgba >> 16) & 0xff) / 255.f, b = ((rgba >> 8) & 0xff) / 255.f,
                a = (rgba & 0xff) / 255.f;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    const int top = TileBarPieces::bandTop(h), bottom = top + TileBarPieces::bandHeight(h);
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

const TileBarPieces::Pieces& TileBarPieces::piecesFor(uint32_t rgba, int h, int radius) {
    const uint64_t key = (static_cast<uint64_t>(rgba) << 32) | (static_cast<uint64_t>(h & 0xffff) << 16) |
                         static_cast<uint64_t>(radius & 0xffff);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    if (cache_.size() >= kMaxCached) cache_.clear();
    // The middle piece is cut from the middle of a bar wide enough to hold it whole.
    const int barW = MIDDLE_WIDTH + 2 * radius;
    Pieces p{renderPiece(rgba, 0, std::max(1, radius), barW, h, radius),
             renderPiece(rgba, radius, MIDDLE_WIDTH, barW, h, radius),
             renderPiece(rgba, barW - radius, std::max(1, radius), barW, h, radius)};
    return cache_.emplace(key, std::move(p)).first->second;
}

int TileBarPieces::bandTop(int h) { return static_cast<int>(std::lround(h * 0.08f)); }
int TileBarPieces::bandHeight(int h) { return std::max(1, h * 6 / 100); }
Color TileBarPieces::bandColor(Color c) {
    return {c.r + (1 - c.r) * kBandLight, c.g + (1 - c.g) * kBandLight, c.b + (1 - c.b) * kBandLight, c.a};
}


}  // namespace orlenti::Vesmira::comp::TrackList
