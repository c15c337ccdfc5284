#pragma once
// The two-step tutorial on the pack made for it. Step one, once on the first launch: the app opens
// the tutorial pack by itself and shows the first tutorial dialog. Step two: a task button on the
// editor, complete when the composition uses a group of every mark the pack lists. The progress
// is one stored preference, so it survives restarts. Main thread only.
#include <functional>
#include <string>

#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::comp {
class TrackListEditorMB;
}
namespace vz::wdgt {
class PackSelector;
}

namespace vz {

class FirstTutorialDialog;
class SecondTutorialButton;

class Tutorial : public platform::Component {
public:
    static constexpr const char* TUTORIAL_NAME_KEY = "TutorialName";
    static constexpr const char* TUTORIAL_FIRST_DIALOG_VALUE = "FirstTutorial";
    static constexpr const char* TUTORIAL_SECOND_DIALOG_VALUE = "SecondTutorial";
    static constexpr const char* TUTORIAL_COMPLETE_VALUE = "COMPLETE";

    // Null once step two is complete in this run.
    SecondTutorialButton* secondTutorialButton = nullptr;
    FirstTutorialDialog* firstTutorialDialog = nullptr;
    wdgt::PackSelector* packSelector = nullptr;
    comp::TrackListEditorMB* editor = nullptr;
    // Sets the root's first-run action (run once by the first-launch hand-off).
    std::function<void(std::function<void()>)> setFirstRunAction;

    static std::string state();
    bool showSecondTutorialButton() const;
    void turnOnTutorialIfNotComplete();
    void checkSecondTutorialCompletionHandler();
    void forceToFirstPack();
    // From the start again, as on a first start: the tutorial pack opens and the first step's
    // dialog shows (the More page's way to see it again).
    void replay();
    void showFirstTutorialDialog();
    bool isOpeningFirstPack() const { return openingFirstPack_; }

    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    static void storeState(const char* value);
    platform::Routine firstPackRoutine();
    // The first step's dialog once the tutorial pack now being opened is ready (its first
    // opening at start-up failed); nothing if another pack is taken instead.
    platform::Routine firstDialogWhenReadyRoutine();
    // Gives the screen back when the tutorial pack cannot be shown; the state stays as it is
    // and the next start tries again.
    void giveUpFirstPack(const std::string& why);

    bool openingFirstPack_ = false;
    bool waitingForFirstDialog_ = false;
};

}  // namespace vz
