/*
 * Reports an app activation at awake: directly when the SDK is already initialised, otherwise from
 * the callback handed to initialize. A second callback sets the time scale to zero while the SDK
 * covers the app.
 */
#include "onboarding/SocialSdkController.h"

#include "platform/loop/Time.h"
#include "platform/services/SocialSdk.h"

namespace vz {

using platform::SocialSdk;

SocialSdkController* SocialSdkController::I = nullptr;

void SocialSdkController::awake() {
    I = this;
    if (SocialSdk::isInitialized())
        SocialSdk::activateApp();
    else
        SocialSdk::initialize(initCallback, onVisibility);
}

void SocialSdkController::onDestroy() {
    if (I == this) I = nullptr;
}

void SocialSdkController::initCallback() {
    // The callback alone does not count as success, so the state is read again before the
    // activation is reported.
    if (SocialSdk::isInitialized()) SocialSdk::activateApp();
}

// Covered: frame-time animation and timers stop; shown: they go on.
void SocialSdkController::onVisibility(bool shown) { platform::Time::setTimeScale(shown ? 1.0f : 0.0f); }

}  // namespace vz
