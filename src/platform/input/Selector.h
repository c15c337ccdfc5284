#pragma once
// Picks the selectable object under a screen point: in the world, the nearest collider under
// the point (through the world camera) whose object or an ancestor has a Selectable; in the UI,
// the topmost UI element that takes touches and its nearest Selectable.
#include "platform/core/Math.h"
#include "platform/input/ScreenDepth.h"

namespace vz::platform {

class Finger;
class Selectable;
class Camera;

class Selector {
public:
    enum class Source { World, UI };

    Source source = Source::World;
    // Touches that began over the UI select nothing in the world (the UI is on top).
    bool ignoreStartedOverGui = true;
    ScreenDepth screenDepth;
    const Camera* camera = nullptr;  // null: the main camera

    Selectable* pick(Vec2 screenPx) const;
    // Selects what lies under the finger with it; returns it, or null when nothing was there.
    Selectable* selectWithFinger(Finger& finger) const;
};

}  // namespace vz::platform
