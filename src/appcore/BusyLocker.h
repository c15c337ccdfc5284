#pragma once
// The busy lock: a counter of holders behind a full-screen view that takes every touch.
// Main thread only; not a thread lock.
namespace vz {

class BusyLocker {
public:
    static int lockOperations;
    // Whether the busy view shows its waiting message.
    static bool showWaitingInfo;

    static void lockScreenBusy();
    // An unlock without a lock never drives the counter below 0; at 0 the view is hidden.
    static void unlockScreenBusy();
    static bool isBusy();
};

}  // namespace vz
