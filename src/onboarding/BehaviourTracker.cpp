/*
 * Requests a rating when the version stored at the last request differs from the running one. The
 * version is recorded before the callback runs, so it counts as asked even when no callback is
 * set.
 */
#include "onboarding/BehaviourTracker.h"

#include "appcore/Constants.h"
#include "appcore/ContentUpdateStore.h"
#include "platform/prefs/Prefs.h"

namespace vz {

using orlenti::Vesmira::Constants;
using platform::Prefs;

BehaviourTracker* BehaviourTracker::I = nullptr;

void BehaviourTracker::awake() { I = this; }

void BehaviourTracker::onDestroy() {
    if (I == this) I = nullptr;
}

std::string BehaviourTracker::runningVersion() {
    return ContentUpdateStore::I ? ContentUpdateStore::I->appVersionName() : std::string(VZ_VERSION_NAME);
}

bool BehaviourTracker::showRateUsIfNeed() {
    if (Prefs::hasKey(Constants::RATE_KEY) && Prefs::getString(Constants::RATE_KEY) == runningVersion())
        return false;
    rateMyAppAndRecordThis();
    return true;
}

void BehaviourTracker::rateMyAppAndRecordThis() {
    Prefs::setString(Constants::RATE_KEY, runningVersion());
    Prefs::save();
    if (rateMyApp) rateMyApp();
}

}  // namespace vz
