/*
 * Linearises sRGB channels, weights them into a luminance and compares colours by the ratio of
 * those.
 */
#include "platform/render/Contrast.h"

#include <algorithm>
#include <cmath>

namespace vz::platform {

namespace {

float linear(float channel) {
    // Out-of-range channels are clamped, keeping luminance within 0 to 1.
    const float c = std::clamp(channel, 0.f, 1.f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

float Contrast::luminance(Color c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float Contrast::ratio(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Contrast::readableOn(Color fill, Color light, Color dark) {
    // A tie goes to `light`, because `dark` must be strictly better.
    return ratio(fill, dark) > ratio(fill, light) ? dark : light;
}

}  // namespace vz::platform
