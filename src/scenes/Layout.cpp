/*
 * Turns distances from a parent's edges into anchors, pivot, offset and size; callers give
 * positive distances inwards, and the signs are set here.
 */
#include "scenes/Layout.h"

namespace vz::scenes {

using platform::RectTransform;

namespace {
// Anchor and pivot are the same corner, so the offset runs from the parent's corner to the box's
// own matching corner.
RectTransform corner(float ax, float ay, float px, float py, float w, float h) {
    RectTransform r;
    r.anchorMin = r.anchorMax = {ax, ay};
    r.pivot = {ax, ay};
    r.anchoredPosition = {px, py};
    r.sizeDelta = {w, h};
    return r;
}
}  // namespace

// Canvas y points up, so going down from the top is negative: topLeft(50, 40, 800, 90) gives the
// offset (50, -40).
RectTransform Layout::topLeft(float x, float y, float w, float h) { return corner(0, 1, x, -y, w, h); }
RectTransform Layout::topRight(float x, float y, float w, float h) { return corner(1, 1, -x, -y, w, h); }
RectTransform Layout::bottomLeft(float x, float y, float w, float h) { return corner(0, 0, x, y, w, h); }
RectTransform Layout::bottomRight(float x, float y, float w, float h) { return corner(1, 0, -x, y, w, h); }

RectTransform Layout::centre(float dx, float dy, float w, float h) {
    return RectTransform::at({0.5f, 0.5f}, {dx, dy}, {w, h});
}

// The width is relative to the parent's. With left 100 and right 40 the band is 140 narrower and
// its middle moves 30 to the right, which leaves exactly those two insets.
RectTransform Layout::topBand(float y, float h, float left, float right) {
    RectTransform r;
    r.anchorMin = {0, 1};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 1};
    r.sizeDelta = {-(left + right), h};
    r.anchoredPosition = {(left - right) / 2, -y};
    return r;
}

RectTransform Layout::bottomBand(float y, float h, float left, float right) {
    RectTransform r;
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 0};
    r.pivot = {0.5f, 0};
    r.sizeDelta = {-(left + right), h};
    r.anchoredPosition = {(left - right) / 2, y};
    return r;
}

}  // namespace vz::scenes
