#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/scene/Scene.h"

namespace vz::platform {
namespace {
// Starts at 1 because NodeRef uses 0 for null. Ids only count up, so an old NodeRef can't resolve
// to a newer node.
uint64_t g_nextId = 1;

// Empty segments are dropped: "/A//B/" gives A and B. An empty path gives no segments, so find
// returns the node itself and findByPath returns null.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}
}  // namespace

Node* Node::create(std::string name, Node* parent, bool ui) {
    std::unique_ptr<Node> n(new Node());
    n->id_ = g_nextId++;
    n->name_ = std::move(name);
    n->ui = ui;
    Node* raw = n.get();
    Scene::registry()[raw->id_] = raw;
    raw->parent_ = parent;
    // A new node has no components yet, so the state is copied from the parent without running any
    // callbacks.
    raw->activeInHierarchy_ = parent ? parent->activeInHierarchy() : true;
    if (parent)
        parent->children_.push_back(std::move(n));
    else
        Scene::mutableRoots().push_back(std::move(n));
    return raw;
}

Node::~Node() {
    // The subtree and the components are destroyed while this node's members and registry entry
    // still exist.
    children_.clear();
    components_.clear();
    Scene::registry().erase(id_);
}

// Passes ownership to the caller through `out`. If the node isn't in its list, `out` stays
// untouched. parent_ is not changed here.
void Node::removeFromParent(Node* n, std::unique_ptr<Node>* out) {
    auto& list = n->parent_ ? n->parent_->children_ : Scene::mutableRoots();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == n; });
    if (it == list.end()) return;
    *out = std::move(*it);
    list.erase(it);
}

void Node::setParent(Node* parent) {
    if (parent == parent_) return;
    for (Node* p = parent; p; p = p->parent_) {
        VZ_ASSERT(p != this, "a node is being put under itself or one of its own descendants");
        if (p == this) return;  // would make a cycle: the node stays where it is
    }
    // `self` keeps the node alive between leaving the old list and joining the new one.
    std::unique_ptr<Node> self;
    removeFromParent(this, &self);
    if (!self) return;
    parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        Scene::mutableRoots().push_back(std::move(self));
    refreshActive(parent ? parent->activeInHierarchy() : true);
}

int Node::siblingIndex() const {
    auto& list = parent_ ? parent_->children_ : Scene::roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : Scene::mutableRoots();
    int cur = siblingIndex();
    if (cur < 0) return;
    auto self = std::move(list[static_cast<size_t>(cur)]);
    list.erase(list.begin() + cur);
    // The index counts positions after removal: moving A to 1 in [A, B, C] gives [B, A, C]. Values
    // out of range go to the nearest end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(self));
}

void Node::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive(parent_ ? parent_->activeInHierarchy() : true);
}

// Recomputes the cached state from the parent's state and this node's own flag. On a change, a
// waking node enables its own components before its children, while a node going inactive does its
// children first, so children's callbacks run while the parent's components are still enabled.
void Node::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroyed_;
    if (now == activeInHierarchy_) {
        // Children may still differ (re-parenting); walk on only when something changed.
        for (auto& c : children_) {
            const bool childNow = now && c->activeSelf_;
            if (childNow != c->activeInHierarchy_) c->refreshActive(now);
        }
        return;
    }
    activeInHierarchy_ = now;
    if (now) {
        enableComponents();
        // A component may have deactivated its own node while waking (popups hide themselves).
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
    } else {
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(false);
        disableComponents();
    }
}

void Node::enableComponents() {
    // Loops by index because a callback may add components, which can reallocate the vector. The
    // Component objects themselves don't move.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->awoken_) {
            // Set before the call, so that a nested pass triggered from awake doesn't wake the
            // component twice.
            c->awoken_ = true;
            c->awake();
        }
        // Checked again after awake, which may have disabled this component or deactivated the
        // node. enableCalled_ keeps onEnable and onDisable strictly paired.
        if (c->enabled_ && !c->enableCalled_ && activeInHierarchy()) {
            c->enableCalled_ = true;
            c->onEnable();
        }
    }
}

void Node::disableComponents() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        c->stopAllRoutines();  // deactivating a node ends its routines
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->disableNow();
        }
    }
}

void Node::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Must come before awake, since node() dereferences this pointer. On an inactive node nothing
    // more happens here; enableComponents wakes the component later.
    raw->node_ = this;
    components_.push_back(std::move(c));
    if (activeInHierarchy()) {
        raw->awoken_ = true;
        raw->awake();
        if (raw->enabled_ && !raw->enableCalled_ && activeInHierarchy()) {
            raw->enableCalled_ = true;
            raw->onEnable();
        }
    }
}

void Node::destroy() {
    if (destroyed_) return;
    // From here activeInHierarchy() is false, so the update passes skip this node, but its
    // onDisable and onDestroy wait for Scene::flushDestroyed.
    destroyed_ = true;
    Scene::destroyPending() = true;
    for (auto& c : children_) c->destroy();
}

Vec3 Node::worldPosition() const {
    if (!parent_) return position;
    const Vec3 pp = parent_->worldPosition();
    const Vec3 ps = parent_->worldScale();
    // Only the parent's position and scale count, not its rotation. On one axis, a parent at 10
    // with scale 2 and a local 3 gives 10 + 3 * 2 = 16.
    return {pp.x + position.x * ps.x, pp.y + position.y * ps.y, pp.z + position.z * ps.z};
}

void Node::setWorldPosition(Vec3 p) {
    if (!parent_) {
        position = p;
        return;
    }
    const Vec3 pp = parent_->worldPosition();
    const Vec3 ps = parent_->worldScale();
    // Inverse of worldPosition: (16 - 10) / 2 = 3. An axis with zero parent scale can't be
    // inverted and gets 0.
    position = {ps.x != 0 ? (p.x - pp.x) / ps.x : 0, ps.y != 0 ? (p.y - pp.y) / ps.y : 0,
                ps.z != 0 ? (p.z - pp.z) / ps.z : 0};
}

Vec3 Node::worldScale() const {
    if (!parent_) return scale;
    const Vec3 ps = parent_->worldScale();
    return {scale.x * ps.x, scale.y * ps.y, scale.z * ps.z};
}

Rect Node::worldRect() const {
    Rect parentRect;
    if (parent_ && parent_->ui) {
        // The parent's rectangle already has its scale applied, so anchors refer to the scaled
        // size. A UI node without a UI parent is laid out in the whole canvas.
        parentRect = parent_->worldRect();
    } else {
        const Vec2 c = Scene::canvasSize();
        parentRect = {0, 0, c.x, c.y};
    }
    Rect r = rect.compute(parentRect);
    if (scale.x != 1 || scale.y != 1) {
        const float px = r.x + r.w * rect.pivot.x, py = r.y + r.h * rect.pivot.y;
        // The pivot point stays put: x 0, width 100, pivot 0.5 and scale 2 give px = 50, then x =
        // 50 - 50 * 2 = -50 and width 200.
        r = {px - (px - r.x) * scale.x, py - (py - r.y) * scale.y, r.w * scale.x, r.h * scale.y};
    }
    return r;
}

float Node::worldAlpha() const {
    float a = alpha;
    for (const Node* p = parent_; p; p = p->parent_) a *= p->alpha;
    return a;
}

Node* Node::findChild(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name && !c->destroyed_) return c.get();
    return nullptr;
}

Node* Node::find(const std::string& path) const {
    const Node* cur = this;
    for (auto& seg : splitPath(path)) {
        cur = cur->findChild(seg);
        if (!cur) return nullptr;
    }
    return const_cast<Node*>(cur);
}

Node* Node::findByPath(const std::string& path) {
    const auto segs = splitPath(path);
    if (segs.empty()) return nullptr;
    Node* found = nullptr;
    Scene::forEachActive([&](Node& n) {
        // The walk can't be stopped early, so once a match is found the remaining visits return at
        // once.
        if (found || n.name_ != segs.back()) return;
        // Earlier segments must appear among the ancestors, in order (nearest last).
        int want = static_cast<int>(segs.size()) - 2;
        for (const Node* a = n.parent_; a && want >= 0; a = a->parent_)
            if (a->name_ == segs[static_cast<size_t>(want)]) --want;
        if (want < 0) found = &n;
    });
    return found;
}

std::string Node::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

Node* NodeRef::get() const {
    if (id_ == 0) return nullptr;
    // Looked up on every call, so no pointer is kept that could outlive the node.
    Node* n = Scene::byId(id_);
    return n && !n->destroyed() ? n : nullptr;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!node_ || !node_->activeInHierarchy() || !awoken_) return;
    if (enabled && !enableCalled_) {
        enableCalled_ = true;
        onEnable();
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        disableNow();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && awoken_ && node_ && node_->activeInHierarchy();
}

RoutineId Component::startRoutine(Routine routine) {
    // Id 0 means nothing was started.
    if (!node_ || !node_->activeInHierarchy()) return 0;  // like the engines we port from
    return RoutineScheduler::main().start(this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) { RoutineScheduler::main().stop(id); }
void Component::stopAllRoutines() { RoutineScheduler::main().stopAll(this); }

}  // namespace vz::platform
