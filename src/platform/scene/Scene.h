#pragma once
// The set of root nodes and the per-frame component passes. Main thread only.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace vz::platform {

class Node;
class Component;

class Scene {
public:
    static const std::vector<std::unique_ptr<Node>>& roots();

    // Start (once) and update of every active, enabled component, in tree order.
    static void updatePass();
    // Late update of every active, enabled component.
    static void lateUpdatePass();
    // Destroys the nodes whose destruction was requested this frame.
    static void flushDestroyed();
    // updatePass, routines, lateUpdatePass, flushDestroyed: one frame of the scene.
    static void tick();

    // Canvas (UI root rectangle) size in canvas units; the scaler sets it from the window.
    static Vec2 canvasSize();
    static void setCanvasSize(Vec2 size);

    // Every active node, depth first in hierarchy order (roots in creation order).
    static void forEachActive(const std::function<void(Node&)>& fn);
    // Destroys every node now (tests, app shutdown); runs onDisable/onDestroy.
    static void clear();

    static Node* byId(uint64_t id);

private:
    friend class Node;
    static std::vector<std::unique_ptr<Node>>& mutableRoots();
    static std::unordered_map<uint64_t, Node*>& registry();
    static std::vector<Component*> snapshot(bool late);
    static void collect(Node& n, std::vector<Component*>& out, bool late);
    // Set by Node::destroy so frames without destruction skip the walk.
    static bool& destroyPending();
    static void destroyTree(Node& n);
};

}  // namespace vz::platform
