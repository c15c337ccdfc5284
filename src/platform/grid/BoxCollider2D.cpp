/*
 * Keeps a box collider's entry in the main collision world in step with its enabled state; the
 * registered flag stops a repeated enable, disable or destroy from adding or removing it twice.
 */
#include "platform/grid/BoxCollider2D.h"

#include <cmath>

#include "platform/grid/CollisionWorld2D.h"
#include "platform/scene/Node.h"

namespace vz::platform {

Rect BoxCollider2D::worldBounds() const {
    const Vec3 p = node().worldPosition();
    const Vec3 s = node().worldScale();
    // A mirrored node has a negative scale: the size must stay positive, while the offset keeps
    // its sign and changes sides.
    const float w = std::fabs(size.x * s.x), h = std::fabs(size.y * s.y);
    const float cx = p.x + offset.x * s.x, cy = p.y + offset.y * s.y;
    return {cx - w / 2, cy - h / 2, w, h};
}

bool BoxCollider2D::isLive() const { return registered_ && isActiveAndEnabled(); }

void BoxCollider2D::onEnable() {
    if (!registered_) CollisionWorld2D::main().add(this);
    registered_ = true;
}

void BoxCollider2D::onDisable() {
    if (registered_) CollisionWorld2D::main().remove(this);
    registered_ = false;
}

void BoxCollider2D::onDestroy() { onDisable(); }

}  // namespace vz::platform
