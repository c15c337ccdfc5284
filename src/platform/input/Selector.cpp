/*
 * Finds the selectable under a screen point and hands it a finger. The search starts at the node
 * that was hit, in the UI or the world, and climbs its parents to the nearest active selectable.
 */
#include "platform/input/Selector.h"

#include "platform/grid/BoxCollider2D.h"
#include "platform/grid/CollisionWorld2D.h"
#include "platform/input/Finger.h"
#include "platform/input/Selectable.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"

namespace vz::platform {
namespace {
Selectable* activeSelectableOf(const Node& n) {
    for (const Node* p = &n; p; p = p->parent())
        if (auto* s = p->getComponent<Selectable>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}
}  // namespace

Selectable* Selector::pick(Vec2 screenPx) const {
    if (source == Source::UI) {
        Node* hit = RenderSystem::raycastUI(screenPx);
        return hit ? activeSelectableOf(*hit) : nullptr;
    }
    const Vec3 w = screenDepth.convert(screenPx, camera);
    // A collider with no active selectable on its node or above does not block the pick; the next
    // one behind it is tried.
    for (BoxCollider2D* c : CollisionWorld2D::main().overlapPointAll(w.xy()))
        if (Selectable* s = activeSelectableOf(c->node())) return s;
    return nullptr;
}

Selectable* Selector::selectWithFinger(Finger& finger) const {
    if (source == Source::World && ignoreStartedOverGui && finger.startedOverGui) return nullptr;
    Selectable* s = pick(finger.screenPosition);
    if (s) s->select(finger);
    // The pick is returned even if select() ignored the finger, for instance because it already
    // selects this object.
    return s;
}

}  // namespace vz::platform
