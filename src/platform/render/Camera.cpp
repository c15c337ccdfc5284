/*
 * Tracks the main camera and maps between world units and y-down screen pixels around the node's
 * position.
 */
#include "platform/render/Camera.h"

#include "platform/scene/Node.h"

namespace vz::platform {
namespace {
Camera* g_main = nullptr;
}

Camera* Camera::main() { return g_main; }
void Camera::awake() {
    // The first camera to wake stays main until destroyed; others do not replace it.
    if (!g_main) g_main = this;
}
void Camera::onDestroy() {
    if (g_main == this) g_main = nullptr;
}

Rect Camera::viewRect() const {
    const Vec3 p = node().worldPosition();
    const float hw = halfWidth(), hh = orthographicSize;
    return {p.x - hw, p.y - hh, hw * 2, hh * 2};
}

Vec2 Camera::worldToScreen(Vec2 w) const {
    const Vec3 p = node().worldPosition();
    const float ppu = pixelsPerUnit();
    // With size 5 on 540x960, one unit is 96 pixels, so a point one unit right of and above the
    // camera lands at (366, 384).
    return {(w.x - p.x) * ppu + screenW_ / 2.f, screenH_ / 2.f - (w.y - p.y) * ppu};
}

Vec2 Camera::screenToWorld(Vec2 s) const {
    const Vec3 p = node().worldPosition();
    const float ppu = pixelsPerUnit();
    return {(s.x - screenW_ / 2.f) / ppu + p.x, (screenH_ / 2.f - s.y) / ppu + p.y};
}

}  // namespace vz::platform
