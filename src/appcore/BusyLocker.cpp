#include "appcore/BusyLocker.h"

#include "appcore/UI.h"
#include "platform/core/Log.h"

namespace vz {

int BusyLocker::lockOperations = 0;
bool BusyLocker::showWaitingInfo = true;

void BusyLocker::lockScreenBusy() {
    ++lockOperations;
    UI::lockViews();
}

void BusyLocker::unlockScreenBusy() {
    if (lockOperations <= 0) {
        // Unpaired: keep the counter at 0 so later locks still pair, and make sure the view goes.
        platform::Log::warning("busy unlock without a lock");
        lockOperations = 0;
        UI::unlockViews();
        return;
    }
    if (--lockOperations == 0) UI::unlockViews();
}

bool BusyLocker::isBusy() { return lockOperations > 0; }

}  // namespace vz
