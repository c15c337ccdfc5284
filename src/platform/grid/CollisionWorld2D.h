#pragma once
// The 2D collision world: every enabled box collider, with area and point overlap queries.
// Queries read each collider's box from its node at the time of the query, so moving or
// scaling a node needs no bookkeeping. Main thread only.
#include <vector>

#include "platform/core/Math.h"

namespace vz::platform {

class BoxCollider2D;

class CollisionWorld2D {
public:
    static CollisionWorld2D& main();

    // First collider (in registration order) overlapping the rectangle spanned by the two
    // corners a and b (in any order; a zero-height rectangle is a segment); null when none.
    // Touching edges do not overlap.
    BoxCollider2D* overlapArea(Vec2 a, Vec2 b) const;
    std::vector<BoxCollider2D*> overlapAreaAll(Vec2 a, Vec2 b) const;
    // Colliders containing a world point, nearest the camera first (smaller world z), then the
    // one registered last.
    std::vector<BoxCollider2D*> overlapPointAll(Vec2 p) const;
    BoxCollider2D* overlapPoint(Vec2 p) const;

    size_t count() const { return colliders_.size(); }

    void add(BoxCollider2D* c);
    void remove(BoxCollider2D* c);

private:
    std::vector<BoxCollider2D*> colliders_;
};

}  // namespace vz::platform
