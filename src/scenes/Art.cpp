/*
 * Computes RGBA images in memory, pixel by pixel: a white ring that varies only in alpha, and
 * linear gradients down or across. Each one fills a row-by-row byte buffer and moves it into a new
 * Image.
 */
#include "scenes/Art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vz::scenes {

using platform::Image;
using platform::ImagePtr;

ImagePtr Art::spinnerRing(int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 0);
    // The outer edge stays one pixel inside the image to leave room for its soft rim; size 64
    // gives radii 31 and 22.32.
    const float c = size / 2.0f, outer = size / 2.0f - 1, inner = outer * 0.72f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Distance to the nearer edge plus a half, clamped, softens both rims over one pixel:
            // exactly on an edge the alpha is 0.5.
            float a = std::clamp(std::min(outer - r, r - inner) + 0.5f, 0.f, 1.f);
            // Fade along the ring so the turn reads; a gap near the top.
            float ang = std::atan2(dy, dx) / (2 * static_cast<float>(M_PI)) + 0.5f;
            // ang runs from 0 to 1 around the ring, starting at the left where atan2 wraps. Below
            // 0.08 nothing is drawn; on the right, at 0.5, the alpha is 0.625.
            a *= ang < 0.08f ? 0.f : 0.25f + 0.75f * ang;
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255);
        }
    return std::make_shared<Image>(size, size, std::move(px));
}

namespace {
// A gradient from `from` to `to` (RGBA) along the rows or the columns.
ImagePtr ramp(int w, int h, uint32_t from, uint32_t to, bool sideways) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    const int steps = sideways ? w : h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = sideways ? x : y;
            // Dividing by steps - 1 makes the last row or column exactly `to`; a single step is
            // just `from`.
            const float t = steps > 1 ? static_cast<float>(i) / (steps - 1) : 0;
            uint8_t* c = &px[(static_cast<size_t>(y) * w + x) * 4];
            for (int k = 0; k < 4; ++k) {
                // Red sits in the top byte: the shifts are 24, 16, 8 and 0.
                const int sh = 24 - 8 * k;
                const float a = static_cast<float>((from >> sh) & 0xFF),
                            b = static_cast<float>((to >> sh) & 0xFF);
                // The half rounds to nearest: midway from 0 to 255 is 127.5, stored as 128.
                c[k] = static_cast<uint8_t>(a + (b - a) * t + 0.5f);
            }
        }
    }
    return std::make_shared<Image>(w, h, std::move(px));
}
}  // namespace

ImagePtr Art::gradient(int w, int h, uint32_t top, uint32_t bottom) { return ramp(w, h, top, bottom, false); }

ImagePtr Art::sideGradient(int w, int h, uint32_t left, uint32_t right) {
    return ramp(w, h, left, right, true);
}

}  // namespace vz::scenes
