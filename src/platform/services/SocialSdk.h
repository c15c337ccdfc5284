#pragma once
// The social network's app-events facility: initialise it, ask whether it is, report an app
// activation, and hear whether its own screens cover the app. The desktop has no such network:
// it initialises at once, counts and logs activations, and its screens never cover the app.
// Main thread only.
#include <functional>

namespace vz::platform {

class SocialSdk {
public:
    static bool isInitialized();
    // `onInitialized` runs once the facility is up (at once on the desktop); `onVisibility` with
    // false while the facility's screens cover the app, true when it is shown again.
    static void initialize(std::function<void()> onInitialized, std::function<void(bool shown)> onVisibility);
    static void activateApp();
    static int activations();
    // Tells the app what the facility would (a phone port's callback; tests).
    static void notifyVisibility(bool shown);
    static void resetForTests();
};

}  // namespace vz::platform
