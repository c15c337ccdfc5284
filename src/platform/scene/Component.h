#pragma once
// Behaviour attached to a Node. Lifecycle, in order: awake (when the node is first active),
// onEnable, start (before the first update), update, lateUpdate each frame, onDisable, onDestroy.
// Handlers of signals, buttons and touches are connected in onEnable and handed to whileEnabled,
// which lets go of them right after onDisable; those for the component's life go to whileAlive,
// which lets go of them right after onDestroy.
// Routines started here belong to this component: they stop when its node is deactivated or
// the component is destroyed. Main thread only.
#include <vector>

#include "platform/loop/Routine.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/signals/Connection.h"

namespace vz::platform {

class Node;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& node() const { return *node_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, awake and on a node that is active in the hierarchy and not destroyed.
    bool isActiveAndEnabled() const;
    // Enabled and awake: isActiveAndEnabled() for a walk that already knows its node is active.
    bool enabledAndAwake() const { return enabled_ && awoken_; }
    // A Drawable (the render pass asks this of every component instead of casting each).
    bool drawable() const { return drawable_; }

    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // Left as they are, the passes stop calling them after the first time.
    virtual void update() { noUpdate_ = true; }
    virtual void lateUpdate() { noLateUpdate_ = true; }
    virtual void onDestroy() {}

protected:
    // Keeps a handler connected until this component is next disabled (after its onDisable).
    void whileEnabled(Connection c) { whileEnabled_.push_back(std::move(c)); }
    // Keeps a handler connected until this component is destroyed (after its onDestroy).
    void whileAlive(Connection c) { whileAlive_.push_back(std::move(c)); }
    bool drawable_ = false;

private:
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;                     // onEnable ran without a matching onDisable yet
    bool noUpdate_ = false, noLateUpdate_ = false;  // update / lateUpdate not overridden
    std::vector<Connection> whileEnabled_, whileAlive_;

    // onDisable, then the handlers kept while enabled go; onDestroy, then those kept for life.
    void disableNow() {
        onDisable();
        whileEnabled_.clear();
    }
    void destroyNow() {
        onDestroy();
        whileAlive_.clear();
    }
};

}  // namespace vz::platform
