#include "onboarding/Tutorial.h"

#include "appcore/AppRoot.h"
#include "appcore/AppSignals.h"
#include "appcore/BusyLocker.h"
#include "appcore/Constants.h"
#include "editor/screen/TrackListEditorMB.h"
#include "onboarding/FirstTutorialDialog.h"
#include "onboarding/SecondTutorialButton.h"
#include "packs/PackBox.h"
#include "packs/PackSelector.h"
#include "palette/PackInfo.h"
#include "palette/PatternsPackSO.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Node.h"
#include "platform/ui/UIPopup.h"

namespace vz {

using platform::Prefs;

namespace {
// Longest wait for the editor to take the tutorial pack once the selector was asked to open it.
constexpr int kOpenStartFrames = 1800;
}  // namespace

std::string Tutorial::state() { return Prefs::getString(TUTORIAL_NAME_KEY, ""); }

void Tutorial::storeState(const char* value) {
    Prefs::setString(TUTORIAL_NAME_KEY, value);
    Prefs::save();
}

bool Tutorial::showSecondTutorialButton() const { return state() == TUTORIAL_SECOND_DIALOG_VALUE; }

void Tutorial::start() {
    if (!Prefs::hasKey(TUTORIAL_NAME_KEY)) storeState(TUTORIAL_FIRST_DIALOG_VALUE);
    // A pack that could not be opened leaves this state in place, so the next start registers the
    // action again.
    if (state() == TUTORIAL_FIRST_DIALOG_VALUE && setFirstRunAction)
        setFirstRunAction([this] { forceToFirstPack(); });
}

void Tutorial::onEnable() {
    if (secondTutorialButton) secondTutorialButton->node().setActive(showSecondTutorialButton());
    whileEnabled(
        platform::Signals::get<DropPattern>().connect([this] { checkSecondTutorialCompletionHandler(); }));
}

void Tutorial::onDisable() {
    if (secondTutorialButton) secondTutorialButton->node().setActive(false);
}

void Tutorial::turnOnTutorialIfNotComplete() {
    if (state() != TUTORIAL_COMPLETE_VALUE) setEnabled(true);
    // The first step was never seen: its dialog comes with the first opening that works.
    if (state() == TUTORIAL_FIRST_DIALOG_VALUE && !openingFirstPack_ && !waitingForFirstDialog_)
        startRoutine(firstDialogWhenReadyRoutine());
}

platform::Routine Tutorial::firstDialogWhenReadyRoutine() {
    waitingForFirstDialog_ = true;
    co_await platform::NextFrame{};
    for (;;) {
        const so::PackInfo* info = editor ? editor->packChoice().currentPackInfo() : nullptr;
        if (!info || !info->hasTutorial || state() != TUTORIAL_FIRST_DIALOG_VALUE) break;
        if (info->pack && !info->pack->notLoaded && !BusyLocker::isBusy()) {
            showFirstTutorialDialog();
            break;
        }
        co_await platform::NextFrame{};
    }
    waitingForFirstDialog_ = false;
}

void Tutorial::checkSecondTutorialCompletionHandler() {
    if (!secondTutorialButton) return;
    if (!editor || !editor->packChoice().isSecondTutorialCompletionCriteriaReady()) return;
    secondTutorialButton->renderComplete();
    secondTutorialButton = nullptr;
    storeState(TUTORIAL_COMPLETE_VALUE);
}

void Tutorial::forceToFirstPack() { startRoutine(firstPackRoutine()); }

void Tutorial::replay() {
    if (openingFirstPack_) return;
    storeState(TUTORIAL_FIRST_DIALOG_VALUE);
    setEnabled(true);
    forceToFirstPack();
}

void Tutorial::showFirstTutorialDialog() {
    if (!firstTutorialDialog) return;
    firstTutorialDialog->onCloseAction = [this] {
        if (firstTutorialDialog) firstTutorialDialog->onCloseAction = nullptr;  // once
        storeState(TUTORIAL_SECOND_DIALOG_VALUE);
        if (secondTutorialButton) secondTutorialButton->node().setActive(true);
    };
    if (firstTutorialDialog->uiPopup) firstTutorialDialog->uiPopup->show();
}

void Tutorial::giveUpFirstPack(const std::string& why) {
    platform::Log::warning("tutorial: " + why + "; the catalogue is shown instead");
    BusyLocker::showWaitingInfo = false;
    openingFirstPack_ = false;
    if (AppRoot::I) AppRoot::I->showMainView();
    // The first run is not over: the next start hands it off again (opens the tutorial pack).
    Prefs::deleteKey(orlenti::Vesmira::Constants::WELCOME_DIALOG_WAS_SHOWED_KEY);
    Prefs::save();
}

platform::Routine Tutorial::firstPackRoutine() {
    openingFirstPack_ = true;
    BusyLocker::showWaitingInfo = true;
    if (AppRoot::I) AppRoot::I->hideMainView();
    while (!packSelector || !packSelector->isReady()) co_await platform::WaitSeconds{0.5};
    co_await platform::NextFrame{};

    bool hasTutorialPack = false;
    if (editor && editor->packChoice().packBox)
        for (const auto& p : editor->packChoice().packBox->packInfos)
            hasTutorialPack = hasTutorialPack || p->hasTutorial;
    if (!hasTutorialPack) {
        giveUpFirstPack("the catalogue holds no tutorial pack");
        co_return;
    }
    packSelector->openFirstPack();
    co_await platform::WaitFrames{2};

    // The editor takes the pack, then prepares it; a pack that fails (or never starts, with no
    // network) leaves the editor without it, back on the catalogue.
    auto isTutorialCurrent = [this] {
        return editor && editor->packChoice().currentPackInfo() &&
               editor->packChoice().currentPackInfo()->hasTutorial;
    };
    for (int waited = 0; !isTutorialCurrent(); ++waited) {
        if (waited > kOpenStartFrames) {
            giveUpFirstPack("the tutorial pack was not opened");
            co_return;
        }
        co_await platform::NextFrame{};
    }
    while (true) {
        auto* pack = editor->packChoice().currentPack();
        if (pack && !pack->notLoaded) break;
        if (!isTutorialCurrent()) {
            giveUpFirstPack("the tutorial pack could not be opened");
            co_return;
        }
        co_await platform::NextFrame{};
    }
    showFirstTutorialDialog();
    BusyLocker::showWaitingInfo = false;
    openingFirstPack_ = false;
}

}  // namespace vz
