/*
 * Turns anchors, pivot, offset and size into a rectangle. The two factories fill those fields so
 * that compute gives an inset or a fixed-size layout.
 */
#include "platform/scene/RectTransform.h"

namespace vz::platform {

Rect RectTransform::compute(const Rect& p) const {
    const float ax0 = p.x + anchorMin.x * p.w, ay0 = p.y + anchorMin.y * p.h;
    const float ax1 = p.x + anchorMax.x * p.w, ay1 = p.y + anchorMax.y * p.h;
    const float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    const float refX = ax0 + (ax1 - ax0) * pivot.x, refY = ay0 + (ay1 - ay0) * pivot.y;
    const float px = refX + anchoredPosition.x, py = refY + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

RectTransform RectTransform::stretch(float left, float bottom, float right, float top) {
    RectTransform r;
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 0.5f};
    // With left 10, right 30 and a parent 200 wide, the width is 200 - 40 = 160 and the pivot
    // lands at 100 - 10 = 90, so x runs from 10 to 170.
    r.sizeDelta = {-(left + right), -(bottom + top)};
    r.anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
    return r;
}

RectTransform RectTransform::at(Vec2 anchor, Vec2 position, Vec2 size) {
    RectTransform r;
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

}  // namespace vz::platform
