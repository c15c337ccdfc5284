#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"

namespace vz::platform {

void Slider::setValue(float v, bool notify) {
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    const bool changed = v != value_;
    value_ = v;
    render();
    if (changed && notify) onValueChanged.dispatch(v);
}

float Slider::valueAt(Vec2 screenPx) const {
    const Rect r = node().worldRect();
    const float x = RenderSystem::screenToCanvas(screenPx).x;
    const float t = r.w > 0 ? std::clamp((x - r.xMin()) / r.w, 0.0f, 1.0f) : 0.0f;
    return minValue + (maxValue - minValue) * t;
}

void Slider::onEnable() {
    whileEnabled(Input::onFingerDown().connect([this](Finger& f) { down(f); }));
    render();
}

void Slider::onDisable() { finger_ = -1; }

void Slider::down(Finger& f) {
    if (!interactable || finger_ >= 0) return;
    bool over = false;
    for (Node* n = RenderSystem::raycastUI(f.screenPosition); n && !over; n = n->parent())
        over = n == &node();
    if (!over) return;
    finger_ = f.index;
    serial_ = f.serial;
    setValue(valueAt(f.screenPosition));
}

void Slider::update() {
    if (finger_ < 0) return;
    Finger* f = Input::finger(finger_);
    if (!f || f->serial != serial_ || !f->down) {
        finger_ = -1;
        return;
    }
    setValue(valueAt(f->screenPosition));
}

void Slider::render() {
    if (!fill) return;
    const float span = maxValue - minValue;
    const float t = span != 0 ? (value_ - minValue) / span : 0.0f;
    fill->rect.anchorMin = {0, 0};
    fill->rect.anchorMax = {std::clamp(t, 0.0f, 1.0f), 1};
    fill->rect.sizeDelta = {0, 0};
    fill->rect.anchoredPosition = {0, 0};
}

}  // namespace vz::platform
