#pragma once
// The analytics service. Desktop transport: events are appended to "analytics.jsonl" in the
// data directory (a collector can ship them); the key is held, never logged or written.
#include <string>
#include <vector>

namespace vz::platform {

class Analytics {
public:
    static void initialize(const std::string& appKey, bool crashReporting, bool verboseLogging,
                           bool inAppMessaging);
    static bool initialized();
    static void send(const std::string& eventName);
    // Events sent this run, in order.
    static const std::vector<std::string>& sent();
    static void clearForTests();
};

}  // namespace vz::platform
