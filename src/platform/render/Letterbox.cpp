/*
 * Fits a 1080 x 1920 shape into a drawable and converts points between the window and the fitted
 * area. fit() works out the offset and the scale once, and the conversions only read them.
 */
#include "platform/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace vz::platform {
namespace {
constexpr float kReferenceW = 1080, kReferenceH = 1920;
}

Letterbox Letterbox::fit(int windowW, int windowH, int drawableW, int drawableH) {
    Letterbox b;
    b.drawableW_ = std::max(1, drawableW);
    b.drawableH_ = std::max(1, drawableH);
    b.scale_ = {static_cast<float>(b.drawableW_) / static_cast<float>(std::max(1, windowW)),
                static_cast<float>(b.drawableH_) / static_cast<float>(std::max(1, windowH))};
    // The tighter side decides: a 1920 x 1080 drawable gives min(1.78, 0.5625), so the viewport is
    // 608 x 1080 at x = 656.
    const float s = std::min(static_cast<float>(b.drawableW_) / kReferenceW,
                             static_cast<float>(b.drawableH_) / kReferenceH);
    b.w_ = std::clamp(static_cast<int>(std::lround(kReferenceW * s)), 1, b.drawableW_);
    b.h_ = std::clamp(static_cast<int>(std::lround(kReferenceH * s)), 1, b.drawableH_);
    b.x_ = (b.drawableW_ - b.w_) / 2;
    b.y_ = (b.drawableH_ - b.h_) / 2;
    return b;
}

Vec2 Letterbox::windowToViewport(Vec2 p) const {
    return {p.x * scale_.x - static_cast<float>(x_), p.y * scale_.y - static_cast<float>(y_)};
}

Vec2 Letterbox::normalizedToViewport(Vec2 f) const {
    return {f.x * static_cast<float>(drawableW_) - static_cast<float>(x_),
            f.y * static_cast<float>(drawableH_) - static_cast<float>(y_)};
}

// The bar offset is in pixels, so it is added before dividing down to points.
Vec2 Letterbox::viewportToWindow(Vec2 px) const {
    return {(px.x + static_cast<float>(x_)) / scale_.x, (px.y + static_cast<float>(y_)) / scale_.y};
}

}  // namespace vz::platform
