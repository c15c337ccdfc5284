#pragma once
// Layout of a UI node inside its parent's rectangle, in canvas units (y up), as in common
// UI toolkits: anchors are fractions of the parent rectangle, the pivot a fraction of the node.
#include "platform/core/Math.h"

namespace vz::platform {

struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Rectangle of the node given its parent's rectangle (scale not applied).
    Rect compute(const Rect& parent) const;
    // Stretched over the parent with the given insets (left, bottom, right, top).
    static RectTransform stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Fixed size at an anchor point of the parent (anchor = pivot).
    static RectTransform at(Vec2 anchor, Vec2 position, Vec2 size);
};

}  // namespace vz::platform
