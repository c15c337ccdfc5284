#pragma once
// A scene object: name, children, active flag, transform, components. World nodes use
// `position`/`scale`/`rotationZ` in world units; UI nodes (`ui` true) use `rect` in canvas units.
// Destruction is deferred to the end of the frame, but a destroyed node reads as gone at once
// (NodeRef::get returns null). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"

namespace vz::platform {

class Node {
public:
    // Creates a node under `parent`, or a scene root when null. Owned by its parent/the scene.
    static Node* create(std::string name, Node* parent = nullptr, bool ui = false);
    static Node* createUI(std::string name, Node* parent) { return create(std::move(name), parent, true); }
    ~Node();

    uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // Moves this node under `parent` (null: scene root), at the end of its children.
    void setParent(Node* parent);
    int siblingIndex() const;
    void setSiblingIndex(int index);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_ && !destroyed_; }
    void setActive(bool active);

    // Schedules destruction at the end of the frame; the node and its subtree read as gone now.
    void destroy();
    bool destroyed() const { return destroyed_; }

    // Transform of world nodes.
    Vec3 position{};      // local, relative to the parent's world position
    Vec3 scale{1, 1, 1};  // local
    float rotationZ = 0;  // degrees, local
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 p);
    Vec3 worldScale() const;

    // UI layout.
    bool ui = false;
    RectTransform rect;
    // Rectangle in canvas units (y up), scale applied about the pivot.
    Rect worldRect() const;

    // Drawing order: world nodes sort by layer, then order; UI draws in hierarchy order.
    std::string layer = "Default";
    int order = 0;
    // Hit tests and drawing skip a node whose group alpha is 0 (fading UI).
    float alpha = 1;
    float worldAlpha() const;

    template <typename T, typename... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_) {
            if (!includeInactive && !ch->activeSelf_) continue;
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    T* getComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Child by relative path "A/B/C" (direct names, active or not).
    Node* find(const std::string& path) const;
    Node* findChild(const std::string& name) const;
    // "A/B": the first active node named B that has an ancestor named A (segments in order).
    static Node* findByPath(const std::string& path);
    // Full path from the root, "Root/Child/Node".
    std::string path() const;

private:
    friend class Scene;
    Node() = default;
    void attach(std::unique_ptr<Component> c);
    void refreshActive(bool parentActive);
    void enableComponents();
    void disableComponents();
    static void removeFromParent(Node* n, std::unique_ptr<Node>* out);

    uint64_t id_ = 0;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
};

// Weak reference to a node by id: null once the node is destroyed.
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(const Node* n) : id_(n ? n->id() : 0) {}  // NOLINT: implicit on purpose
    Node* get() const;
    explicit operator bool() const { return get() != nullptr; }
    Node* operator->() const { return get(); }
    uint64_t id() const { return id_; }

private:
    uint64_t id_ = 0;
};

}  // namespace vz::platform
