/*
 * Maps screen pixels to world x and y through a camera and sets z to the fixed depth. A movement
 * is the difference of two converted points, so the depth cancels out.
 */
#include "platform/input/ScreenDepth.h"

#include "platform/render/Camera.h"

namespace vz::platform {

Vec3 ScreenDepth::convert(Vec2 screenPx, const Camera* camera) const {
    if (!camera) camera = Camera::main();
    if (!camera) return {screenPx.x, screenPx.y, depth};
    const Vec2 w = camera->screenToWorld(screenPx);
    return {w.x, w.y, depth};
}

Vec3 ScreenDepth::convertDelta(Vec2 fromPx, Vec2 toPx, const Camera* camera) const {
    return convert(toPx, camera) - convert(fromPx, camera);
}

}  // namespace vz::platform
