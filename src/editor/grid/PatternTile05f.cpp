/*
 * Draws the dashed lines and the fill of a run of grid cells into images and keeps each by kind,
 * length and cell size, so a strip is drawn only on first request.
 */
#include "editor/grid/PatternTile05f.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::Color;
using vz::platform::Image;

namespace {
// Rounds to the nearest step after clamping: 0.16 becomes 41.
uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

Image* PatternTile05f::strip(Strip kind, int cells, int cellPx) {
    cellPx = std::clamp(cellPx, 4, 1024);
    cells = std::max(1, cells);
    // The key uses the clamped sizes and leaves out the colours, so changing fill or dash later
    // does not alter strips already made.
    auto& slot = strips_[{static_cast<int>(kind), cells, cellPx}];
    if (slot) return slot.get();
    const int thick = std::max(1, cellPx / 90);
    const int dashLen = std::max(2, cellPx / 14);
    const int len = cells * cellPx;
    const int w = kind == Strip::Vertical ? thick : len;
    const int h = kind == Strip::Horizontal ? thick : kind == Strip::Vertical ? len : cellPx;
    const Color c = kind == Strip::Fill ? fill : dash;
    const uint8_t rgba[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int along = kind == Strip::Vertical ? y : x;
            // Counting restarts at every cell. With 90 pixel cells a dash is 6 long: pixels 0 to 5
            // are drawn, 6 to 11 left clear.
            const bool on = kind == Strip::Fill || ((along % cellPx) / dashLen) % 2 == 0;
            if (!on) continue;
            std::copy(rgba, rgba + 4, &px[(static_cast<size_t>(y) * w + x) * 4]);
        }
    }
    slot = std::make_shared<Image>(w, h, std::move(px));
    return slot.get();
}

}  // namespace orlenti::Vesmira::comp::TrackList
