/*
 * Filters named usage events through a stored on/off choice before they reach the analytics
 * service. The choice is read again for each event, so a switch takes effect at once. Start-up
 * initialises the service before giving it an endpoint, and destruction sets that endpoint to
 * empty.
 */
#include "appcore/AnalyticsManager.h"

#include "appcore/AppRoot.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Analytics.h"

namespace vz {

bool AnalyticsManager::isEnabled() { return platform::Prefs::getInt(ANALYTICS_ENABLED_KEY, 1) != 0; }

void AnalyticsManager::setEnabled(bool enabled) {
    platform::Prefs::setInt(ANALYTICS_ENABLED_KEY, enabled ? 1 : 0);
    platform::Prefs::save();
}

void AnalyticsManager::Log(const std::string& eventName) {
    if (isEnabled()) platform::Analytics::send(eventName);
}

void AnalyticsManager::LogOnce(const std::string& eventName) {
    if (!isEnabled()) return;
    const std::string key = "vz_evt_" + eventName;
    if (platform::Prefs::hasKey(key)) return;
    platform::Prefs::setInt(key, 1);
    platform::Prefs::save();
    Log(eventName);
}

void AnalyticsManager::start() {
    // Without a root the key is empty, and initialize is still called.
    const std::string key = AppRoot::I ? AppRoot::I->analyticsKey() : std::string();
    platform::Analytics::initialize(key, true, true, true);
    platform::Analytics::setEndpoint(platform::Prefs::getString(ANALYTICS_ENDPOINT_KEY, ""), VZ_VERSION_NAME);
}

void AnalyticsManager::onDestroy() { platform::Analytics::setEndpoint("", VZ_VERSION_NAME); }

}  // namespace vz
