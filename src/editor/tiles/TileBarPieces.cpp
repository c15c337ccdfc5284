/*
 * Builds the left cap, middle and right cap of a bar for one pixel height and keeps them, so bars
 * of equal look share them. Coloured bars are rendered pixel by pixel, pack images are resampled
 * from their columns, and each kind has its own cache. A returned reference points into that cache
 * and a later call may empty it, so use the pieces before asking for others. The height must be
 * positive; TileBar::draw returns early otherwise.
 */
#include "editor/tiles/TileBarPieces.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
// A cache holding this many entries is emptied whole before a new one goes in; later requests
// rebuild what is still in use.
constexpr size_t kMaxCached = 192;

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

constexpr float kBandLight = 0.18f;

// Pixels of a bar piece `w` wide out of a bar `barW` wide starting at `x0` of it: rounded
// corners (anti-aliased) of `radius`, a light band near the top edge.
ImagePtr renderPiece(uint32_t rgba, int x0, int w, int barW, int h, int radius) {
    // Red is in the top byte and alpha in the lowest, the order in which TileBar::draw packs them.
    const float r = ((rgba >> 24) & 0xff) / 255.f, g = ((rgba >> 16) & 0xff) / 255.f,
                b = ((rgba >> 8) & 0xff) / 255.f, a = (rgba & 0xff) / 255.f;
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
                // With radius 4 the centre is at 3.5: pixel (0, 0) lies 4.95 away and gets 0,
                // pixel (0, 1) lies 4.30 away and gets about 0.2. Along straight edges the
                // distance is at most radius - 0.5, so coverage stays 1.
                const float d = std::hypot(bx - cx, y - cy);
                cover = std::clamp(radius - d + 0.5f, 0.f, 1.f);
            }
            // Corner columns are left out, matching the opaque route in TileBar::draw, which fills
            // the band only between the caps.
            const bool band = y >= top && y < bottom && bx >= radius && bx < barW - radius;
            const float k = band ? kBandLight : 0;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = byte(r + (1 - r) * k);
            p[1] = byte(g + (1 - g) * k);
            p[2] = byte(b + (1 - b) * k);
            // Coverage goes into alpha alone; the colour is not premultiplied.
            p[3] = byte(a * cover);
        }
    }
    return std::make_shared<Image>(w, h, std::move(px));
}
// Columns [sx0, sx1) of `src` resampled (bilinear) to `w` x `h` pixels.
ImagePtr resample(const Image& src, float sx0, float sx1, int w, int h) {
    const auto& in = src.pixels();
    const int sw = src.width(), sh = src.height();
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Pixel centres are mapped, hence the halves: shrinking 4 rows to 2 puts row 0 at 0.5, the
        // mean of source rows 0 and 1. The clamp repeats the edge row.
        const float fy = std::clamp((y + 0.5f) * sh / h - 0.5f, 0.f, sh - 1.f);
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
        const float ty = fy - y0;
        for (int x = 0; x < w; ++x) {
            const float fx = std::clamp(sx0 + (x + 0.5f) * (sx1 - sx0) / w - 0.5f, 0.f, sw - 1.f);
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
            const float tx = fx - x0;
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int xx, int yy) {
                    return static_cast<float>(in[(static_cast<size_t>(yy) * sw + xx) * 4 + c]);
                };
                const float v = (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) +
                                (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
                px[(static_cast<size_t>(y) * w + x) * 4 + c] =
                    static_cast<uint8_t>(std::clamp(v + 0.5f, 0.f, 255.f));
            }
        }
    }
    return std::make_shared<Image>(w, h, std::move(px));
}
}  // namespace

const TileBarPieces::Pieces& TileBarPieces::piecesForImage(const ImagePtr& image, int h, int left,
                                                           int right) {
    const auto key = std::make_tuple(image.get(), h, left, right);
    auto it = images_.find(key);
    // The same address may belong to a newer image: the entry must still see its own.
    if (it != images_.end() && it->second.source.lock() == image) return it->second.pieces;
    if (images_.size() >= kMaxCached) images_.clear();
    const int sw = image->width(), sh = std::max(1, image->height());
    const float s = static_cast<float>(h) / static_cast<float>(sh);
    left = std::clamp(left, 0, sw / 2);
    right = std::clamp(right, 0, sw / 2);
    // Borders scale with the height: 16 columns of an image 64 high become 8 pixels at h 32. A
    // border of 0 still gives a cap one pixel wide, cut from the outermost column.
    const int lw = std::max(1, static_cast<int>(std::lround(left * s)));
    const int rw = std::max(1, static_cast<int>(std::lround(right * s)));
    ImagePieces e;
    e.source = image;
    e.pieces.left = resample(*image, 0, static_cast<float>(std::max(left, 1)), lw, h);
    e.pieces.middle =
        resample(*image, static_cast<float>(left), static_cast<float>(sw - right), MIDDLE_WIDTH, h);
    e.pieces.right =
        resample(*image, static_cast<float>(sw - std::max(right, 1)), static_cast<float>(sw), rw, h);
    // Assigned rather than emplaced, because a stale entry may still sit under this key and has to
    // be replaced.
    return (images_[key] = std::move(e)).pieces;
}

const TileBarPieces::Pieces& TileBarPieces::piecesFor(uint32_t rgba, int h, int radius) {
    // Colour, height and radius take 32, 16 and 16 bits; keys stay distinct while both sizes are
    // below 65536.
    const uint64_t key = (static_cast<uint64_t>(rgba) << 32) | (static_cast<uint64_t>(h & 0xffff) << 16) |
                         static_cast<uint64_t>(radius & 0xffff);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    if (cache_.size() >= kMaxCached) cache_.clear();
    // The middle piece is cut from the middle of a bar wide enough to hold it whole.
    const int barW = MIDDLE_WIDTH + 2 * radius;
    // A radius of 0 still gives caps one pixel wide, so no piece is empty.
    Pieces p{renderPiece(rgba, 0, std::max(1, radius), barW, h, radius),
             renderPiece(rgba, radius, MIDDLE_WIDTH, barW, h, radius),
             renderPiece(rgba, barW - radius, std::max(1, radius), barW, h, radius)};
    return cache_.emplace(key, std::move(p)).first->second;
}

int TileBarPieces::bandTop(int h) { return static_cast<int>(std::lround(h * 0.08f)); }
// For h 50 the band covers rows 4 to 6. For h 10 the integer division gives 0, and max keeps one
// row, row 1.
int TileBarPieces::bandHeight(int h) { return std::max(1, h * 6 / 100); }
Color TileBarPieces::bandColor(Color c) {
    return {c.r + (1 - c.r) * kBandLight, c.g + (1 - c.g) * kBandLight, c.b + (1 - c.b) * kBandLight, c.a};
}

}  // namespace orlenti::Vesmira::comp::TrackList
