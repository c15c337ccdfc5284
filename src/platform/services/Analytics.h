#pragma once
// The analytics service. Desktop transport: events are appended to "analytics.jsonl" in the
// data directory and, when an endpoint is set, posted there in the background; the key is held,
// never logged, written or sent.
#include <string>
#include <vector>

namespace vz::platform {

class Analytics {
public:
    static void initialize(const std::string& appKey, bool crashReporting, bool verboseLogging,
                           bool inAppMessaging);
    static bool initialized();
    static void send(const std::string& eventName);
    // Events also go to this http(s) endpoint, in the background (AnalyticsUploader); an empty
    // or unusable address stops that (what is still queued is dropped).
    static void setEndpoint(const std::string& url, const std::string& appVersion);
    static bool uploading();
    // Events sent this run, in order.
    static const std::vector<std::string>& sent();
    static void clearForTests();
};

}  // namespace vz::platform
