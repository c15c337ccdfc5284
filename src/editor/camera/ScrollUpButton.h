#pragma once
// The button that brings the view back up to the top rows after a swipe up. Each time it is
// shown it sits just above the editor's controls panel, keeping its horizontal place.
// Main thread only.
#include "platform/scene/Component.h"

namespace vz::platform {
class Button;
class Node;
}  // namespace vz::platform

namespace vz::comp {

class ScrollUpButton : public platform::Component {
public:
    platform::Button* button = nullptr;    // null: the Button on the node
    platform::Node* controlsRT = nullptr;  // the controls panel it sits on
    platform::Node* rt = nullptr;          // its own placement (taken when created)

    void show();
    void hide();
    bool isShown() const;

    void awake() override;
};

}  // namespace vz::comp
