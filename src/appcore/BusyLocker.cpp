#include "appcore/BusyLocker.h"

#include "appcore/UI.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace vz {

int BusyLocker::lockOperations = 0;
bool BusyLocker::showWaitingInfo = true;

namespace {
// The first touch that came while the screen was locked.
uint64_t g_firstLockedTouch = 0;
int g_networkWaits = 0;
bool g_networkCancel = false;

void unlockAndHandOver() {
    UI::unlockViews();
    // A finger put down on the busy view and still down goes to what it touches now.
    platform::Input::redeliverDowns(g_firstLockedTouch);
}
}  // namespace

void BusyLocker::lockScreenBusy() {
    if (lockOperations <= 0) g_firstLockedTouch = platform::Input::nextSerial();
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
    if (--lockOperations == 0) unlockAndHandOver();
}

bool BusyLocker::isBusy() { return lockOperations > 0; }

BusyLocker::NetworkWait::NetworkWait() {
    if (g_networkWaits++ == 0) g_networkCancel = false;
}

BusyLocker::NetworkWait::~NetworkWait() {
    if (--g_networkWaits <= 0) {
        g_networkWaits = 0;
        g_networkCancel = false;
    }
}

bool BusyLocker::networkWaiting() { return g_networkWaits > 0; }

void BusyLocker::requestNetworkCancel() {
    if (g_networkWaits > 0) g_networkCancel = true;
}

bool BusyLocker::networkCancelRequested() { return g_networkCancel; }

}  // namespace vz
