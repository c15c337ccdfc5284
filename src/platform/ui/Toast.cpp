#include "platform/ui/Toast.h"

#include <algorithm>

#include "platform/loop/Time.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"

namespace vz::platform {

Toast* Toast::I = nullptr;

void Toast::awake() { I = this; }

void Toast::onDestroy() {
    if (I == this) I = nullptr;
}

void Toast::show(const std::string& text) {
    if (I) I->start(text);
}

std::string Toast::shown() {
    if (!I || !I->panel || !I->panel->activeSelf() || !I->label) return {};
    return I->label->text;
}

void Toast::start(const std::string& text) {
    if (label) label->text = text;
    left_ = seconds + fadeSeconds;
    if (panel) {
        panel->setActive(true);
        panel->alpha = 1;
    }
}

void Toast::update() {
    if (!panel || !panel->activeSelf()) return;
    left_ -= Time::deltaTime();
    if (left_ <= 0) {
        panel->setActive(false);
        return;
    }
    panel->alpha = std::clamp(left_ / fadeSeconds, 0.f, 1.f);
}

}  // namespace vz::platform
