#include "shell/BusyViewLocker.h"

#include <algorithm>
#include <cmath>

#include "appcore/AppSignals.h"
#include "appcore/BusyLocker.h"
#include "platform/loop/Time.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/PopupManager.h"

namespace vz::comp {

void BusyViewLocker::awake() {
    scrim_ = node().getComponent<platform::UIImage>();
    if (scrim_) scrimColor_ = scrim_->color;
}

void BusyViewLocker::onEnable() {
    shownFor_ = 0;
    revealed_ = false;
    progressSet_ = false;
    handler_ = platform::Signals::get<BusyProgress>().add([this](float p) { setProgress(p); });
    applyLook();
}

void BusyViewLocker::onDisable() {
    platform::Signals::get<BusyProgress>().remove(handler_);
    handler_ = 0;
}

void BusyViewLocker::setProgress(float p) {
    progressSet_ = true;
    progress = std::clamp(p, 0.f, 100.f);
    if (progressor)
        if (auto* img = progressor->getComponent<platform::UIImage>()) img->fillAmount = progress / 100.f;
    if (progressorText) progressorText->text = std::to_string(static_cast<int>(std::lround(progress))) + "%";
}

void BusyViewLocker::update() {
    shownFor_ += platform::Time::unscaledDeltaTime();
    if (loadingIndicator) loadingIndicator->rotationZ -= 4.0f;
}

// After the frame's routines, which may have shown a popup or unlocked the view.
void BusyViewLocker::lateUpdate() { applyLook(); }

void BusyViewLocker::applyLook() {
    revealed_ = revealed_ || shownFor_ >= revealDelay || BusyLocker::showWaitingInfo;
    if (scrim_) scrim_->color = revealed_ ? scrimColor_ : scrimColor_.withAlpha(0);  // still takes touches
    const bool content = revealed_ && platform::PopupManager::visiblePopups().empty();
    if (loadingIndicator) loadingIndicator->setActive(content);
    if (waitingInfoLabel) waitingInfoLabel->setActive(content && BusyLocker::showWaitingInfo);
    if (progressLabel) progressLabel->setActive(content && progressSet_);
}

bool BusyViewLocker::spinnerDrawn() const {
    return node().activeInHierarchy() && revealed_ && loadingIndicator &&
           loadingIndicator->activeInHierarchy();
}

}  // namespace vz::comp
