#include "shell/App.h"

#include "appcore/AnalyticsManager.h"
#include "appcore/BusyLocker.h"
#include "appcore/Constants.h"
#include "appcore/MasterLimiter.h"
#include "appcore/UI.h"
#include "appcore/Util.h"
#include "onboarding/AcceptPrivacyTOSDialog.h"
#include "packs/PackLoader.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkReachability.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/services/Screen.h"
#include "platform/ui/PopupManager.h"

namespace vz {

using orlenti::Vesmira::Constants;
using platform::Prefs;

App* App::I = nullptr;

void App::awake() {
    I = this;
    AppRoot::I = this;
    PackLoader::install();  // the descriptors prepare their packs through the loader
    MasterLimiter::apply();
    hideMainView();  // the main view stays hidden until the first launch is handed off
}

void App::onDestroy() {
    if (I == this) I = nullptr;
    if (AppRoot::I == this) AppRoot::I = nullptr;
}

void App::start() {
    startRoutine(rootStartRoutine());
    startRoutine(startupPromptsRoutine());
}

platform::Routine App::rootStartRoutine() {
    platform::Screen::keepAwake();
    co_await platform::NextFrame{};
    AnalyticsManager::LogStartSilentModeOff();
    co_await Util::CheckUpdateRoutine(Constants::REMOTE_URL_PREFIX);
}

platform::Routine App::startupPromptsRoutine() {
    BusyLocker::lockScreenBusy();
    co_await platform::WaitFrames{2};
    BusyLocker::unlockScreenBusy();
    co_await platform::NextFrame{};
    handOffFirstRun();
    co_await platform::NextFrame{};
    if (AcceptPrivacyTOSDialog::mustAccept()) {
        co_await platform::NextFrame{};
        platform::PopupManager::showPopup(AcceptPrivacyTOSDialog::kClassName);
    }
}

void App::showMainView() {
    if (mainCamera) mainCamera->farClipPlane = 100;
    if (hider) hider->setActive(false);
}

void App::hideMainView() {
    // The grid world sits 10 units in front of the camera: a far clip of 0.4 leaves it undrawn.
    if (mainCamera) mainCamera->farClipPlane = 0.4f;
    if (hider) hider->setActive(true);
}

void App::setCurtainsColors(platform::Color topColor, platform::Color bottomColor) {
    if (topCurtain) topCurtain->color = topColor;
    if (bottomCurtain) bottomCurtain->color = bottomColor;
}

void App::handOffFirstRun() {
    if (Prefs::hasKey(Constants::WELCOME_DIALOG_WAS_SHOWED_KEY)) {
        showMainView();
        return;
    }
    if (welcomeDialogActionOnClose)
        welcomeDialogActionOnClose();
    else
        showMainView();
    // Stored right after the first-run action started: a kill while the tutorial pack opens
    // must not replay the first run.
    Prefs::setInt(Constants::WELCOME_DIALOG_WAS_SHOWED_KEY, 1);
    Prefs::save();
}

std::string App::getStoreURL() const { return config ? config->storeUrl : std::string(); }

bool App::isInternetAvailable() const {
    // A content server on this machine needs no network.
    const std::string& url = Constants::REMOTE_URL_PREFIX;
    if (url.find("://127.0.0.1") != std::string::npos || url.find("://localhost") != std::string::npos)
        return true;
    return platform::NetworkReachability::isNetworkAvailable();
}

void App::showNoInternetDialog(std::function<void()> retry) {
    noInternetRetry_ = std::move(retry);
    if (noInternetRetryButton) noInternetRetryButton->setActive(static_cast<bool>(noInternetRetry_));
    if (noInternetOkButton) noInternetOkButton->rect.anchoredPosition.x = noInternetRetry_ ? -190.f : 0.f;
    platform::PopupManager::showPopup("NoInternetDialog");
}

void App::retryAfterNoInternet() {
    platform::PopupManager::hidePopup("NoInternetDialog");
    auto retry = std::move(noInternetRetry_);
    noInternetRetry_ = nullptr;
    if (retry) retry();
}

void App::startRootRoutine(platform::Routine routine) { startRoutine(std::move(routine)); }

std::string App::analyticsKey() const { return config ? config->runtimeConfig.analyticsKey : std::string(); }

void App::rateMyApp() {
    platform::Screen::requestReview();
    AnalyticsManager::LogRateApp();
}

}  // namespace vz
