#include "onboarding/FirstTutorialDialog.h"

#include "appcore/AnalyticsManager.h"
#include "appcore/AppRoot.h"
#include "appcore/Util.h"
#include "onboarding/TutorialAnimation.h"
#include "platform/loop/Routine.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void FirstTutorialDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
    if (buttonLabelLoc) buttonLabelLoc->text = Util::localizeOrSrc("dg_btn_tut_step_2");
    if (infoLabelLoc) infoLabelLoc->text = Util::localizeOrSrc("dg_text_tut_step_2");
    step = 1;
    // The popup reports the end of its show animation (at once for an instant show).
    if (uiPopup) whileAlive(uiPopup->onShown.connect([this] { onShown(); }));
}

void FirstTutorialDialog::onEnable() {
    if (!step2Button) return;
    step2Button->setInteractable(false);
    whileEnabled(step2Button->onClick.connect([this] { nextStep(); }));
}

void FirstTutorialDialog::onShown() {
    // The popup subscription lasts until onDestroy, so the signal can arrive while the dialog is
    // disabled.
    if (!isActiveAndEnabled()) return;
    if (player) player->play();
    if (step2Button) step2Button->setInteractable(true);
    // The lambda is a temporary that is gone when the routine resumes, so it captures nothing; a
    // captured this would be read from a dead closure after the wait.
    startRoutine([]() -> platform::Routine {
        co_await platform::NextFrame{};
        if (AppRoot::I) AppRoot::I->showMainView();
    }());
}

void FirstTutorialDialog::onDisable() {
    if (player) player->stop();
    if (onCloseAction) onCloseAction();
}

void FirstTutorialDialog::nextStep() {
    AnalyticsManager::LogTutorialStep1_2();
    if (uiPopup) uiPopup->hide();
}

}  // namespace vz
