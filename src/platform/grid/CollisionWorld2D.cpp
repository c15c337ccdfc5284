/*
 * Keeps a flat list of collider pointers and answers each query by scanning it, reading world
 * boxes as it goes. Area queries treat boxes as open, so a rectangle that only touches an edge
 * misses, while point queries treat them as closed, so a point on an edge shared by two boxes hits
 * both. Area results keep registration order; point results are sorted by depth.
 */
#include "platform/grid/CollisionWorld2D.h"

#include <algorithm>

#include "platform/grid/BoxCollider2D.h"
#include "platform/scene/Node.h"

namespace vz::platform {
namespace {

// Open intervals, so that a query touching a box's edge does not hit it; a zero-length query
// interval (a segment or a point) hits a box it lies strictly inside.
bool axisOverlaps(float q0, float q1, float b0, float b1) {
    if (q0 == q1) return b0 < q0 && q0 < b1;
    // A box from 0 to 1 and a query from 1 to 2 miss each other, since 1 < 1 fails; a query from
    // 0.9 to 2 hits.
    return q0 < b1 && b0 < q1;
}

bool overlapsOpen(const Rect& box, float x0, float y0, float x1, float y1) {
    return axisOverlaps(x0, x1, box.xMin(), box.xMax()) && axisOverlaps(y0, y1, box.yMin(), box.yMax());
}

}  // namespace

CollisionWorld2D& CollisionWorld2D::main() {
    static CollisionWorld2D world;
    return world;
}

void CollisionWorld2D::add(BoxCollider2D* c) {
    // A second entry for the same collider would make the list queries return it twice.
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

// Does nothing for a collider that is not listed. The others keep their relative order, which
// overlapArea() and the tie-break in overlapPointAll() depend on.
void CollisionWorld2D::remove(BoxCollider2D* c) { std::erase(colliders_, c); }

std::vector<BoxCollider2D*> CollisionWorld2D::overlapAreaAll(Vec2 a, Vec2 b) const {
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    std::vector<BoxCollider2D*> out;
    for (BoxCollider2D* c : colliders_) {
        if (!c->isActiveAndEnabled()) continue;  // its node is being destroyed
        if (overlapsOpen(c->worldBounds(), x0, y0, x1, y1)) out.push_back(c);
    }
    return out;
}

BoxCollider2D* CollisionWorld2D::overlapArea(Vec2 a, Vec2 b) const {
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    for (BoxCollider2D* c : colliders_) {
        if (!c->isActiveAndEnabled()) continue;
        if (overlapsOpen(c->worldBounds(), x0, y0, x1, y1)) return c;
    }
    return nullptr;
}

std::vector<BoxCollider2D*> CollisionWorld2D::overlapPointAll(Vec2 p) const {
    std::vector<std::pair<BoxCollider2D*, size_t>> hits;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        BoxCollider2D* c = colliders_[i];
        if (!c->isActiveAndEnabled()) continue;
        const Rect r = c->worldBounds();
        if (p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax()) hits.push_back({c, i});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const auto& l, const auto& r) {
        // Colliders registered in the order A, B, C with z of 0, 0 and -1 come out as C, B, A: C
        // has the smallest z, and B was registered after A.
        const float zl = l.first->node().worldPosition().z, zr = r.first->node().worldPosition().z;
        if (zl != zr) return zl < zr;
        return l.second > r.second;
    });
    std::vector<BoxCollider2D*> out;
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(h.first);
    return out;
}

BoxCollider2D* CollisionWorld2D::overlapPoint(Vec2 p) const {
    auto all = overlapPointAll(p);
    return all.empty() ? nullptr : all.front();
}

}  // namespace vz::platform
