#pragma once
// What the subsystems ask of the application root, which sits above all of them: the main view
// and its curtains, the network check and its dialog, a home for routines that outlive any
// screen, and the analytics key of the configuration. The root implements it and publishes
// itself in `I`, so lower code never names the root. Main thread only.
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/loop/Routine.h"

namespace vz {

class AppRoot {
public:
    // The root while it exists; null before and after. Test it before use.
    static AppRoot* I;

    virtual ~AppRoot() = default;

    virtual void showMainView() = 0;
    virtual void hideMainView() = 0;
    virtual void setCurtainsColors(platform::Color topColor, platform::Color bottomColor) = 0;
    virtual bool isInternetAvailable() const = 0;
    // "No connection": OK closes it; Retry (shown when `retry` is set) closes it and runs `retry`.
    virtual void showNoInternetDialog(std::function<void()> retry = {}) = 0;
    // Runs `routine` on the root, which lives for the whole run.
    virtual void startRootRoutine(platform::Routine routine) = 0;
    // The analytics key of the runtime configuration; empty when none is loaded.
    virtual std::string analyticsKey() const = 0;
};

}  // namespace vz
