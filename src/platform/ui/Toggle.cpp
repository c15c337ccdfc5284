#include "platform/ui/Toggle.h"

#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"

namespace vz::platform {

void Toggle::awake() {
    if (!track) track = node().getComponent<UIImage>();
    button_ = node().getComponent<Button>();
    if (!button_) button_ = node().addComponent<Button>();
    button_->pressedScale = 1;
}

void Toggle::onEnable() {
    whileEnabled(button_->onClick.connect([this] {
        if (interactable) setIsOn(!isOn_);
    }));
    render(false);
}

void Toggle::onDisable() { slide_.kill(); }

void Toggle::setIsOn(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    render(isActiveAndEnabled());
    if (notify) onValueChanged.dispatch(isOn_);
}

void Toggle::render(bool animate) {
    if (track) track->color = isOn_ ? onColor : offColor;
    if (!knob) return;
    knob->rect.anchorMin = knob->rect.anchorMax = {0, 0.5f};
    knob->rect.pivot = {0.5f, 0.5f};
    const float w = node().rect.sizeDelta.x, k = knob->rect.sizeDelta.x;
    const float margin = (node().rect.sizeDelta.y - knob->rect.sizeDelta.y) / 2;
    // Measured from the track's left edge to the knob's centre, with the same gap at the ends as
    // above and below. A 100 x 40 track with a 32 x 32 knob has margin 4: off is 4 + 16 = 20, on
    // is 100 - 4 - 16 = 80.
    const float x = isOn_ ? w - margin - k / 2 : margin + k / 2;
    slide_.kill();
    if (!animate || slideSeconds <= 0) {
        knob->rect.anchoredPosition = {x, 0};
        return;
    }
    NodeRef ref(knob);
    slide_ = Tweens::to<float>([ref] { return ref ? ref->rect.anchoredPosition.x : 0.f; },
                               [ref](float v) {
                                   if (ref) ref->rect.anchoredPosition.x = v;
                               },
                               x, slideSeconds)
                 .setEase(Ease::OutQuad)
                 .setUnscaled()
                 .setAlive([ref] { return static_cast<bool>(ref); });
}

}  // namespace vz::platform
