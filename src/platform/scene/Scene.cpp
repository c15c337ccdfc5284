#include "platform/scene/Scene.h"

#include "platform/loop/RoutineScheduler.h"
#include "platform/scene/Node.h"

namespace vz::platform {
namespace {
Vec2 g_canvas{1080, 1920};

void visit(Node& n, const std::function<void(Node&)>& fn) {
    if (!n.activeInHierarchy()) return;
    fn(n);
    // The child count is read again on each turn, so children added by `fn` are visited as well.
    for (size_t i = 0; i < n.childCount(); ++i) visit(*n.child(i), fn);
}

}  // namespace

std::vector<std::unique_ptr<Node>>& Scene::mutableRoots() {
    static auto* r = new std::vector<std::unique_ptr<Node>>();  // never destroyed, as the registry
    return *r;
}
const std::vector<std::unique_ptr<Node>>& Scene::roots() { return mutableRoots(); }

// Never destroyed: nodes unregister from their destructors, which may run at exit.
std::unordered_map<uint64_t, Node*>& Scene::registry() {
    static auto* r = new std::unordered_map<uint64_t, Node*>();
    return *r;
}

Node* Scene::byId(uint64_t id) {
    auto& r = registry();
    auto it = r.find(id);
    return it == r.end() ? nullptr : it->second;
}

// Components that have something to do in the pass: a start still to come, or an update (or a
// late update) of their own.
void Scene::collect(Node& n, std::vector<Component*>& out, bool late) {
    if (!n.activeInHierarchy()) return;
    for (auto& c : n.components())
        if (c->enabledAndAwake() && (!c->started_ || !(late ? c->noLateUpdate_ : c->noUpdate_)))
            out.push_back(c.get());
    for (size_t i = 0; i < n.childCount(); ++i) collect(*n.child(i), out, late);
}

std::vector<Component*> Scene::snapshot(bool late) {
    std::vector<Component*> out;
    auto& roots = mutableRoots();
    for (size_t i = 0; i < roots.size(); ++i) collect(*roots[i], out, late);
    return out;
}

void Scene::updatePass() {
    auto comps = snapshot(false);
    // Pointers stay valid: destruction only happens in flushDestroyed.
    for (Component* c : comps) {
        if (!c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->start();
        }
    }
    for (Component* c : comps)
        if (c->started_ && !c->noUpdate_ && c->isActiveAndEnabled()) c->update();
}

void Scene::lateUpdatePass() {
    for (Component* c : snapshot(true))
        if (c->started_ && !c->noLateUpdate_ && c->isActiveAndEnabled()) c->lateUpdate();
}

void Scene::tick() {
    updatePass();
    RoutineScheduler::main().tick();
    lateUpdatePass();
    flushDestroyed();
}

void Scene::destroyTree(Node& n) {
    // Children first, as the engines we port from do; disable then destroy callbacks.
    for (size_t i = 0; i < n.childCount(); ++i) destroyTree(*n.child(i));
    for (auto& c : n.components()) {
        c->stopAllRoutines();
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->disableNow();
        }
        if (c->awoken_) c->destroyNow();
    }
}

bool& Scene::destroyPending() {
    static bool pending = false;
    return pending;
}

void Scene::flushDestroyed() {
    // Repeat: an onDestroy may destroy more nodes.
    for (int guard = 0; guard < 8 && destroyPending(); ++guard) {
        // Cleared before the callbacks run, so a destroy() made inside one sets it again and
        // causes another round. After 8 rounds the rest waits for the next flush.
        destroyPending() = false;
        std::vector<Node*> doomed;
        std::function<void(Node&)> find = [&](Node& n) {
            if (n.destroyed()) {
                doomed.push_back(&n);
                // Stops at the topmost destroyed node. Its descendants are freed with it, and
                // listing them too would leave dangling pointers in `doomed`.
                return;
            }
            for (size_t i = 0; i < n.childCount(); ++i) find(*n.child(i));
        };
        auto& roots = mutableRoots();
        for (size_t i = 0; i < roots.size(); ++i) find(*roots[i]);
        if (doomed.empty()) return;
        // All callbacks of this round run before any node is freed, so they can still reach other
        // doomed nodes.
        for (Node* n : doomed) destroyTree(*n);
        for (Node* n : doomed) {
            // Frees the node at the end of each turn, after its list entry has been erased.
            std::unique_ptr<Node> holder;
            Node::removeFromParent(n, &holder);
        }
    }
}

Vec2 Scene::canvasSize() { return g_canvas; }
void Scene::setCanvasSize(Vec2 size) { g_canvas = size; }

void Scene::forEachActive(const std::function<void(Node&)>& fn) {
    auto& roots = mutableRoots();
    for (size_t i = 0; i < roots.size(); ++i) visit(*roots[i], fn);
}

void Scene::clear() {
    for (auto& r : mutableRoots()) r->destroy();
    flushDestroyed();
    mutableRoots().clear();
}

}  // namespace vz::platform
