/*
 * Paints a dashed cell into an RGBA buffer and keeps the finished image, so repeated draws at one
 * size cost a comparison. A set `image` wins over the painted cell.
 */
#include "editor/PatternTile05f.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::Color;
using vz::platform::Image;

namespace {
uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

Image* PatternTile05f::imageFor(int sizePx) {
    if (image) return image.get();
    sizePx = std::clamp(sizePx, 4, 512);
    // Size alone is the key: fill and dash have to be set before the first call at a size, or the
    // earlier colours stay.
    if (cached_ && cachedSize_ == sizePx) return cached_.get();
    std::vector<uint8_t> px(static_cast<size_t>(sizePx) * sizePx * 4, 0);
    auto put = [&](int x, int y, Color c) {
        uint8_t* p = &px[(static_cast<size_t>(y) * sizePx + x) * 4];
        p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
    };
    const int inset = std::max(1, sizePx / 40);   // neighbouring cells keep a gap
    const int thick = std::max(1, sizePx / 90);
    const int dashLen = std::max(2, sizePx / 14);
    for (int y = inset; y < sizePx - inset; ++y)
        for (int x = inset; x < sizePx - inset; ++x) put(x, y, fill);
    // At 100 pixels inset is 2 and dashLen 7, so pixels 2 to 8 are drawn, 9 to 15 left, 16 to 22
    // drawn.
    auto onDash = [&](int t) { return ((t - inset) / dashLen) % 2 == 0; };
    for (int t = inset; t < sizePx - inset; ++t) {
        if (!onDash(t)) continue;
        for (int k = 0; k < thick; ++k) {
            put(t, inset + k, dash);
            put(t, sizePx - 1 - inset - k, dash);
            put(inset + k, t, dash);
            put(sizePx - 1 - inset - k, t, dash);
        }
    }
    cached_ = std::make_shared<Image>(sizePx, sizePx, std::move(px));
    cachedSize_ = sizePx;
    return cached_.get();
}

}  // namespace orlenti::Vesmira::comp::TrackList
