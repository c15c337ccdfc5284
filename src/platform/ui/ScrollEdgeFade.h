#pragma once
// Fades over the ends of a scroll area that tell the user more follows: `endFade` is shown while
// content lies past the area's far end (right, or bottom), `startFade` while some lies before
// its start. Both are plain drawings that let touches through; either may be null. Main thread
// only.
#include "platform/scene/Component.h"

namespace vz::platform {

class Node;
class ScrollRect;

class ScrollEdgeFade : public Component {
public:
    // Null: the ScrollRect on the same node.
    ScrollRect* scroll = nullptr;
    Node* startFade = nullptr;
    Node* endFade = nullptr;
    // Content hidden by less than this (canvas units) does not count.
    float slack = 2;

    bool moreBefore() const;
    bool moreAfter() const;
    // Shows and hides the fades for the area's offset now (also done every frame).
    void refresh();

    void lateUpdate() override;
};

}  // namespace vz::platform
