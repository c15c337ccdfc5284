#include "platform/ui/Button.h"

#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"

namespace vz::platform {

void Button::onEnable() {
    downId_ = Input::onFingerDown().add([this](Finger& f) { down(f); });
    upId_ = Input::onFingerUp().add([this](Finger& f) { up(f); });
}

void Button::onDisable() {
    Input::onFingerDown().remove(downId_);
    Input::onFingerUp().remove(upId_);
    if (pressedFinger_ >= 0) node().scale = {1, 1, 1};
    pressedFinger_ = -1;
}

bool Button::over(const Finger& f) const {
    // Topmost element under the finger is this button or one of its children.
    for (Node* n = RenderSystem::raycastUI(f.screenPosition); n; n = n->parent())
        if (n == &node()) return true;
    return false;
}

void Button::down(Finger& f) {
    if (!interactable || pressedFinger_ >= 0 || !over(f)) return;
    pressedFinger_ = f.index;
    pressedSerial_ = f.serial;
    node().scale = {pressedScale, pressedScale, 1};
    onPress.dispatch();
}

void Button::up(Finger& f) {
    if (pressedFinger_ < 0 || f.serial != pressedSerial_) return;
    pressedFinger_ = -1;
    node().scale = {1, 1, 1};
    onRelease.dispatch();
    if (interactable && over(f)) onClick.dispatch();
}

void Button::click() {
    if (interactable) onClick.dispatch();
}

}  // namespace vz::platform
