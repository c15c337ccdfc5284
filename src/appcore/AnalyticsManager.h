#pragma once
// Usage events by name. Once-only events are marked in the stored preferences
// ("vz_evt_" + name) before they are sent, so each goes out at most once per installation.
#include <string>

#include "platform/scene/Component.h"

namespace vz {

class AnalyticsManager : public platform::Component {
public:
    // The user's choice in More, stored under ANALYTICS_ENABLED_KEY (on unless switched off). Off:
    // nothing is sent, once-only markers included, so a later switch on still sends them once.
    static constexpr const char* ANALYTICS_ENABLED_KEY = "analyticsEnabled";
    static bool isEnabled();
    static void setEnabled(bool enabled);

    static void Log(const std::string& eventName);
    static void LogOnce(const std::string& eventName);

    static void LogTutorialStep1_2() { Log("tutorial_step_1.2"); }
    static void LogTutorialStep2() { Log("tutorial_step_2"); }
    static void LogFirstPlayPattern() { LogOnce("first_play_pattern"); }
    static void LogFirstTryMovePattern() { LogOnce("first_trymove_pattern"); }
    static void LogFirstMovePattern() { LogOnce("first_move_pattern"); }
    static void LogPackNameUse(const std::string& packName) { Log(packName + "_use"); }
    static void LogFirstVoiceUse() { LogOnce("first_voice_use"); }
    static void LogMicAccessFail() { Log("mic_access_fail"); }
    static void LogExportUse() { Log("export_use"); }
    static void LogRateApp() { Log("rate_app"); }
    static void LogStartSilentModeOff() { Log("start_silent_mode_off"); }
    static void LogScrollUp() { Log("scroll_up"); }
    static void LogSwipeUp() { Log("swipe_up"); }
    static void LogSwipeDown() { Log("swipe_down"); }

    // Starts the analytics service with the key of the runtime configuration.
    void start() override;
    void onDestroy() override;
    // The stored setting naming an http(s) endpoint the events also go to; absent: none.
    static constexpr const char* ANALYTICS_ENDPOINT_KEY = "analyticsEndpoint";
};

}  // namespace vz
