#include "shell/BusyViewLocker.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "appcore/AppSignals.h"
#include "appcore/BusyLocker.h"
#include "platform/loop/Time.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/PopupManager.h"

namespace vz::comp {
namespace {
constexpr float kFadeSeconds = 0.15f;
}

void BusyViewLocker::awake() {
    scrim_ = node().getComponent<platform::UIImage>();
    if (scrim_) scrimColor_ = scrim_->color;
}

void BusyViewLocker::onEnable() {
    shownFor_ = 0;
    networkFor_ = 0;
    revealed_ = false;
    progressSet_ = false;
    whileEnabled(platform::Signals::get<BusyProgress>().connect([this](float p) { setProgress(p); }));
    applyLook();
}

// Takes a percentage. 42.5 fills the bar to 0.425 and reads "43%", since lround rounds halves away
// from zero.
void BusyViewLocker::setProgress(float p) {
    progressSet_ = true;
    progress = std::clamp(p, 0.f, 100.f);
    if (progressor)
        if (auto* img = progressor->getComponent<platform::UIImage>()) img->fillAmount = progress / 100.f;
    if (progressorText) progressorText->text = std::to_string(static_cast<int>(std::lround(progress))) + "%";
}

void BusyViewLocker::update() {
    shownFor_ += platform::Time::unscaledDeltaTime();
    networkFor_ = BusyLocker::networkWaiting() ? networkFor_ + platform::Time::unscaledDeltaTime() : 0;
    if (loadingIndicator) loadingIndicator->rotationZ -= 4.0f;
}

// After the frame's routines, which may have shown a popup or unlocked the view.
void BusyViewLocker::lateUpdate() { applyLook(); }

void BusyViewLocker::applyLook() {
    if (!revealed_ && (shownFor_ >= revealDelay || BusyLocker::showWaitingInfo)) {
        revealed_ = true;
        revealedAt_ = BusyLocker::showWaitingInfo ? shownFor_ - kFadeSeconds : shownFor_;
    }
    // Fades in once revealed; the scrim takes touches even while fully transparent.
    const float look = revealed_ ? std::clamp((shownFor_ - revealedAt_) / kFadeSeconds, 0.f, 1.f) : 0.f;
    if (scrim_) scrim_->color = scrimColor_.withAlpha(scrimColor_.a * look);
    const bool content = revealed_ && platform::PopupManager::visiblePopups().empty();
    for (platform::Node* n : {loadingIndicator, waitingInfoLabel, progressLabel})
        if (n) n->alpha = look;
    if (loadingIndicator) loadingIndicator->setActive(content);
    if (waitingInfoLabel) waitingInfoLabel->setActive(content && BusyLocker::showWaitingInfo);
    if (progressLabel) progressLabel->setActive(content && progressSet_);
    if (cancelButton) {
        cancelButton->alpha = look;
        cancelButton->setActive(content && BusyLocker::networkWaiting() &&
                                networkFor_ >= BusyLocker::kOfferCancelAfterSec &&
                                !BusyLocker::networkCancelRequested());
    }
}

bool BusyViewLocker::cancelOffered() const {
    return node().activeInHierarchy() && cancelButton && cancelButton->activeInHierarchy();
}

bool BusyViewLocker::spinnerDrawn() const {
    return node().activeInHierarchy() && revealed_ && loadingIndicator &&
           loadingIndicator->activeInHierarchy() && loadingIndicator->worldAlpha() > 0;
}

}  // namespace vz::comp
