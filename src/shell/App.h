#pragma once
// The application root: through `I` other components reach the tutorial, the pack selector, the
// configuration and the world camera. Hides/shows the main view and runs the start routines.
#include <functional>
#include <string>

#include "appcore/AppRoot.h"
#include "platform/core/Math.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "shell/AppConfig.h"

namespace vz::platform {
class Camera;
class UIImage;
class Node;
}  // namespace vz::platform

namespace vz {
class Tutorial;
}  // namespace vz
namespace vz::comp {
class OutputAudioRecorder;
}  // namespace vz::comp
namespace vz::wdgt {
class PackSelector;
}
class MainCameraSizeFixer;

namespace vz {

class App : public platform::Component, public AppRoot {
public:
    static App* I;

    Tutorial* tutorial = nullptr;
    wdgt::PackSelector* packSelector = nullptr;
    so::AppConfig* config = nullptr;
    // First-run action, run once by handOffFirstRun on the first launch (the tutorial sets it).
    std::function<void()> welcomeDialogActionOnClose;
    platform::UIImage* topCurtain = nullptr;
    platform::UIImage* bottomCurtain = nullptr;
    platform::Node* hider = nullptr;
    platform::Camera* mainCamera = nullptr;
    ::MainCameraSizeFixer* mcsf = nullptr;
    // The mixer-output recorder of the high-quality export (on the root, which hears the final mix).
    comp::OutputAudioRecorder* oar = nullptr;

    void showMainView() override;
    void hideMainView() override;
    void setCurtainsColors(platform::Color topColor, platform::Color bottomColor) override;
    void handOffFirstRun();
    std::string getStoreURL() const;
    bool isInternetAvailable() const override;
    void showNoInternetDialog(std::function<void()> retry = {}) override;
    // The no-connection dialog's Retry: closes it and runs what showed it again.
    void retryAfterNoInternet();
    // Shown beside OK while there is something to retry (set by the scene).
    platform::Node* noInternetRetryButton = nullptr;
    platform::Node* noInternetOkButton = nullptr;  // centred when alone
    void startRootRoutine(platform::Routine routine) override;
    std::string analyticsKey() const override;
    void rateMyApp();

    platform::Routine startupPromptsRoutine();

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    std::function<void()> noInternetRetry_;
    platform::Routine rootStartRoutine();
};

}  // namespace vz
