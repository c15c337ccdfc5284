#pragma once
// Asks for a rating after real use, at most once per app version. Main thread only.
#include <functional>
#include <string>

#include "platform/scene/Component.h"

namespace vz {

class BehaviourTracker : public platform::Component {
public:
    static BehaviourTracker* I;

    // The root's rating request (the platform's review prompt; "rate_app" logged).
    std::function<void()> rateMyApp;

    // Requests the rating prompt unless it was requested for the running version; true when it did.
    bool showRateUsIfNeed();
    void rateMyAppAndRecordThis();
    static std::string runningVersion();

    void awake() override;
    void onDestroy() override;
};

}  // namespace vz
