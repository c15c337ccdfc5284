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

    // A wait on the network behind the lock, held for its scope: once one has lasted
    // kOfferCancelAfterSec the busy view offers Cancel, and the holder, seeing the request,
    // gives up its wait.
    class NetworkWait {
    public:
        NetworkWait();
        ~NetworkWait();
        NetworkWait(const NetworkWait&) = delete;
        NetworkWait& operator=(const NetworkWait&) = delete;
    };
    static constexpr float kOfferCancelAfterSec = 5.0f;
    static bool networkWaiting();
    // From the busy view's Cancel; ignored when nothing waits on the network.
    static void requestNetworkCancel();
    static bool networkCancelRequested();
};

}  // namespace vz
