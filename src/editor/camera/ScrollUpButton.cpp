/*
 * Shows and hides the button's node, taking that node in awake; before then show and hide do
 * nothing.
 */
#include "editor/camera/ScrollUpButton.h"

#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

namespace vz::comp {

void ScrollUpButton::awake() {
    rt = &node();
    if (!button) button = node().getComponent<platform::Button>();
}

void ScrollUpButton::show() {
    if (!rt) return;
    // The height is read at every show, so a resized panel is followed.
    if (controlsRT) rt->rect.anchoredPosition.y = controlsRT->worldRect().h;
    rt->setActive(true);
}

void ScrollUpButton::hide() {
    if (rt) rt->setActive(false);
}

bool ScrollUpButton::isShown() const { return rt && rt->activeSelf(); }

}  // namespace vz::comp
