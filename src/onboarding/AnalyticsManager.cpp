/*
 * Sends events through the platform's analytics, with LogOnce keeping one stored preference per
 * event name to hold back repeats.
 */
#include "onboarding/AnalyticsManager.h"

#include "platform/prefs/Prefs.h"
#include "platform/services/Analytics.h"
#include "shell/App.h"

namespace vz {

void AnalyticsManager::Log(const std::string& eventName) { platform::Analytics::send(eventName); }

void AnalyticsManager::LogOnce(const std::string& eventName) {
    const std::string key = "vz_evt_" + eventName;
    if (platform::Prefs::hasKey(key)) return;
    // The mark is saved before the event goes out, so a crash between the two loses the event
    // rather than sending it twice.
    platform::Prefs::setInt(key, 1);
    platform::Prefs::save();
    Log(eventName);
}

void AnalyticsManager::start() {
    const std::string key = App::I && App::I->config ? App::I->config->runtimeConfig.analyticsKey : "";
    platform::Analytics::initialize(key, true, true, true);
}

}  // namespace vz
