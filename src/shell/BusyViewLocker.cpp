#include "shell/BusyViewLocker.h"

#include <algorithm>
#include <cmath>

#include "appcore/AppSignals.h"
#include "appcore/BusyLocker.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"

namespace vz::comp {

void BusyViewLocker::onEnable() {
    if (progressLabel) progressLabel->setActive(false);
    handler_ = platform::Signals::get<BusyProgress>().add([this](float p) { setProgress(p); });
}

void BusyViewLocker::onDisable() {
    platform::Signals::get<BusyProgress>().remove(handler_);
    handler_ = 0;
}

void BusyViewLocker::setProgress(float p) {
    if (progressLabel && !progressLabel->activeSelf()) progressLabel->setActive(true);
    progress = std::clamp(p, 0.f, 100.f);
    if (progressor)
        if (auto* img = progressor->getComponent<platform::UIImage>()) img->fillAmount = progress / 100.f;
    if (progressorText) progressorText->text = std::to_string(static_cast<int>(std::lround(progress))) + "%";
}

void BusyViewLocker::update() {
    if (loadingIndicator) loadingIndicator->rotationZ -= 4.0f;
    if (waitingInfoLabel) waitingInfoLabel->setActive(BusyLocker::showWaitingInfo);
}

}  // namespace vz::comp
