#pragma once
// Behaviour attached to a Node. Lifecycle, in order: awake (when the node is first active),
// onEnable, start (before the first update), update, lateUpdate each frame, onDisable, onDestroy.
// Handlers of signals, buttons and touches are added in onEnable and removed in onDisable.
// Routines started here belong to this component: they stop when its node is deactivated or
// the component is destroyed. Main thread only.
#include "platform/loop/Routine.h"
#include "platform/loop/RoutineScheduler.h"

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

    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDestroy() {}

private:
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable ran without a matching onDisable yet
};

}  // namespace vz::platform
