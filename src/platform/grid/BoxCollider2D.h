#pragma once
// An axis-aligned box collider on a world node, registered with the collision world while it
// is enabled (switching the component off takes it out of every query). The box is `size` at
// `offset` from the node's position, both scaled with the node's world scale.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace vz::platform {

class BoxCollider2D : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset{};  // centre of the box relative to the node, local units

    // The box in world units.
    Rect worldBounds() const;
    // Registered with the collision world and on an active node that is not being destroyed.
    bool isLive() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace vz::platform
