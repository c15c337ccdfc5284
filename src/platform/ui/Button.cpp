#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"

namespace vz::platform {

std::vector<Button*>& Button::pressed() {
    static std::vector<Button*> list;
    return list;
}

void Button::onEnable() {
    whileEnabled(Input::onFingerDown().connect([this](Finger& f) { down(f); }));
    whileEnabled(Input::onFingerUp().connect([this](Finger& f) { up(f); }));
    applyLook();
}

void Button::onDisable() {
    if (pressedFinger_ >= 0) node().scale = {1, 1, 1};
    pressedFinger_ = -1;
    std::erase(pressed(), this);
}

bool Button::over(const Finger& f) const {
    // Topmost element under the finger is this button or one of its children, and no button
    // nested inside this one is nearer the touch (a card's own preview button).
    for (Node* n = RenderSystem::raycastUI(f.screenPosition); n; n = n->parent()) {
        if (n == &node()) return true;
        // A nested button that is disabled or not interactable does not stop the climb, so a touch
        // on it counts for the outer button.
        if (auto* b = n->getComponent<Button>(); b && b != this && b->isActiveAndEnabled() && b->interactable)
            return false;
    }
    return false;
}

void Button::down(Finger& f) {
    // One press at a time: a second finger is ignored until the first is done.
    if (!interactable || pressedFinger_ >= 0 || !over(f)) return;
    pressedFinger_ = f.index;
    pressedSerial_ = f.serial;
    pressed().push_back(this);
    node().scale = {pressedScale, pressedScale, 1};
    onPress.dispatch();
}

void Button::up(Finger& f) {
    if (pressedFinger_ < 0 || f.serial != pressedSerial_) return;
    // The press is cleared before the signals, so a handler that calls cancelPress or
    // setInteractable causes no second release.
    pressedFinger_ = -1;
    std::erase(pressed(), this);
    node().scale = {1, 1, 1};
    onRelease.dispatch();
    // Tested after onRelease, whose handler may have switched the button off.
    if (interactable && over(f)) onClick.dispatch();
}

void Button::cancelPress() {
    if (pressedFinger_ < 0) return;
    pressedFinger_ = -1;
    std::erase(pressed(), this);
    node().scale = {1, 1, 1};
    onRelease.dispatch();
}

void Button::cancelPressesBy(const Finger& finger) {
    // Collected first because cancelPress erases from the list being walked.
    std::vector<Button*> hit;
    for (Button* b : pressed())
        if (b->pressedSerial_ == finger.serial) hit.push_back(b);
    for (Button* b : hit) b->cancelPress();
}

void Button::click() {
    if (interactable) onClick.dispatch();
}

void Button::setInteractable(bool on) {
    interactable = on;
    if (!on) cancelPress();
    applyLook();
}

UIImage* Button::image() const { return targetGraphic ? targetGraphic : node().getComponent<UIImage>(); }

void Button::setImage(ImagePtr img) {
    if (UIImage* i = image()) i->image = std::move(img);
}

void Button::applyLook() {
    const bool dim = !interactable && disabledAlpha < 1;
    // The node's alpha is written only when dimming changes, so other code may fade the node in
    // between.
    if (dim == dimmed_) return;
    dimmed_ = dim;
    node().alpha = dim ? disabledAlpha : 1;
}

}  // namespace vz::platform
