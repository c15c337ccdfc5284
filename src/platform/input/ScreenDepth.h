#pragma once
// Screen-to-world conversion through an orthographic world camera onto the plane z = depth
// (the grid's plane is depth 0).
#include "platform/core/Math.h"

namespace vz::platform {

class Camera;

class ScreenDepth {
public:
    float depth = 0;

    // World point under a screen pixel (camera null: the main camera; none: the screen point).
    Vec3 convert(Vec2 screenPx, const Camera* camera = nullptr) const;
    // World movement that corresponds to a screen movement from `fromPx` to `toPx`.
    Vec3 convertDelta(Vec2 fromPx, Vec2 toPx, const Camera* camera = nullptr) const;
};

}  // namespace vz::platform
