#pragma once
// The editor screen: the controller of the app's main screen and the hub through which other
// parts reach the open pack, the catalogue, the composition persistor, the last used pattern, the
// one-shot preview and the camera moves. It sits on the world camera's node: moving it moves the
// view. Its concerns live in classes beside it, each with its state: PackChoice (the pack choice
// and the current pack), EditorTabs (views and footer tabs) and ViewSwipes (swipes and the
// scroll-up button). The members here keep the names the other components use and forward to
// them; the data names are references into the concern that owns the state. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "editor/screen/EditorTabs.h"
#include "editor/screen/PackChoice.h"
#include "editor/screen/TwoStateButtonMB.h"
#include "editor/screen/ViewSwipes.h"
#include "palette/AudioPatternSO.h"
#include "palette/PatternsPackSO.h"
#include "platform/core/Math.h"
#include "platform/loop/Routine.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/render/Image.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"
#include "platform/tween/Tween.h"

namespace vz::so {
class PackBox;
class PackInfo;
}  // namespace vz::so
namespace vz::platform {
class Camera;
class Finger;
class Node;
class Selectable;
class UIPopup;
}  // namespace vz::platform
namespace orlenti::Vesmira::comp::TrackList {
class OneShotPlayingIndicator;
class OneShotTilePlayer;
class TrackList;
}  // namespace orlenti::Vesmira::comp::TrackList
namespace vz {
class GroupsTVController;
class LastPackButton;
}  // namespace vz

namespace vz::comp {

class CompositionPersistor;
class ScrollUpButton;

class TrackListEditorMB : public platform::Component {
    // The concerns, each with its own state; the members below forward to them. Declared first
    // so that the names kept for the other components can refer into them.
    EditorTabs tabs_{*this};
    ViewSwipes swipes_{*this};
    PackChoice choice_{*this};

public:
    static TrackListEditorMB* I;

    TrackListEditorMB();
    ~TrackListEditorMB() override;

    EditorTabs& tabs() { return tabs_; }
    ViewSwipes& swipes() { return swipes_; }
    PackChoice& packChoice() { return choice_; }

    // --- Scene wiring ------------------------------------------------------------------------
    std::vector<TwoStateButtonMB*>& footerButtons = tabs_.footerButtons;
    TwoStateButtonMB*& packSelectorButton = tabs_.packSelectorButton;
    TwoStateButtonMB*& myTracksButton = tabs_.myTracksButton;
    TwoStateButtonMB*& moreButton = tabs_.moreButton;
    ScrollUpButton*& scrollUpButton = swipes_.scrollUpButton;
    LastPackButton*& lastPackButton = choice_.lastPackButton;
    platform::Node*& lastUsedPackInfoGO = tabs_.lastUsedPackInfoGO;
    platform::ImagePtr voicePatternSprite;
    // The catalogue (owned by the screen; set with setPackBox).
    so::PackBox*& packBox = choice_.packBox;
    orlenti::Vesmira::comp::TrackList::OneShotTilePlayer* oneShotPlayingIndicator = nullptr;
    orlenti::Vesmira::comp::TrackList::TrackList* trackList = nullptr;  // null: TrackList::I
    GroupsTVController* groupsTVController = nullptr;
    platform::UIPopup*& packSelectorView = tabs_.packSelectorView;
    platform::UIPopup*& tracklistEditorView = tabs_.tracklistEditorView;
    platform::UIPopup*& mainView = tabs_.mainView;
    platform::UIPopup*& moreView = tabs_.moreView;
    platform::UIPopup*& myTracksView = tabs_.myTracksView;
    platform::UIPopup*& curtainView = tabs_.curtainView;
    // Hooks to parts that are not in the scene yet: the tutorial switched on (true) or off for
    // the current pack, and the rate-the-app prompt offered on a tracked way back.
    std::function<void(bool hasTutorial)>& tutorialSwitch = choice_.tutorialSwitch;
    std::function<void()>& showRateUsIfNeed = choice_.showRateUsIfNeed;
    // The app opens on the catalogue one frame after the screen starts (stand-alone grid scenes
    // of tests and benchmarks switch it off).
    bool choosePackWhenStarted = true;

    // Added to the same node when the screen is created.
    CompositionPersistor* cp = nullptr;
    platform::Camera* mainCamera = nullptr;
    // The pattern of the tile dropped or put back last.
    orlenti::Vesmira::Packs::AudioPatternSOPtr lastUsedAPSO;
    // The running camera move started by a swipe, or none.
    platform::Tween& cameraTweener = swipes_.cameraTweener;

    void setPackBox(std::unique_ptr<so::PackBox> box);

    // --- Pack choice (PackChoice) --------------------------------------------------------------
    void choosePack(bool trackBehaviour) { choice_.choosePack(trackBehaviour); }
    platform::Routine choosePackRoutine() { return choice_.choosePackRoutine(); }
    so::PackInfo* currentPackInfo() const { return choice_.currentPackInfo(); }
    // Makes `info` current: releases another pack's content, switches the tutorial, starts the
    // preparation, logs the use, updates the last-pack button. Null just clears it.
    void setCurrentPackInfo(so::PackInfo* info) { choice_.setCurrentPackInfo(info); }
    // Stores the pack without preparing it (stand-alone grid scenes and their tests).
    void storeCurrentPackInfo(so::PackInfo* info) { choice_.storeCurrentPackInfo(info); }
    // The current pack's content, or null.
    orlenti::Vesmira::Packs::PatternsPackSO* currentPack() const { return choice_.currentPack(); }
    void onSelectPackHandler(so::PackInfo* packInfo) { choice_.onSelectPackHandler(packInfo); }
    void packReadyCallback() { choice_.packReadyCallback(); }
    void packFailCallback() { choice_.packFailCallback(); }
    bool packSelectorViewIsBusy() const { return choice_.packSelectorViewIsBusy(); }
    // The pack-choice routine is running.
    bool isChoosingPack() const { return choice_.isChoosingPack(); }
    bool isSecondTutorialCompletionCriteriaReady() const {
        return choice_.isSecondTutorialCompletionCriteriaReady();
    }

    // --- Views and tabs (EditorTabs) -----------------------------------------------------------
    void showTracklistEditorView() { tabs_.showTracklistEditorView(); }
    void showPackSelectorView() { tabs_.showPackSelectorView(); }
    void selectPackSelector() { tabs_.selectPackSelector(); }
    void selectMyTracks() { tabs_.selectMyTracks(); }
    void selectMore() { tabs_.selectMore(); }
    void selectButton(TwoStateButtonMB* button) { tabs_.selectButton(button); }
    void forceToMyTracksView() { tabs_.forceToMyTracksView(); }
    // Called after the newest track got its accent (my tracks sets it).
    std::function<void()>& showNewestTrackAccent = tabs_.showNewestTrackAccent;

    // --- View movement (ViewSwipes) ------------------------------------------------------------
    void SwipeUp() { swipes_.SwipeUp(); }
    void SwipeDown() { swipes_.SwipeDown(); }
    void SwipeLeft() { swipes_.SwipeLeft(); }
    void SwipeRight() { swipes_.SwipeRight(); }
    void ScrollUp() { swipes_.ScrollUp(); }
    void scrollUpIfNeed() { swipes_.scrollUpIfNeed(); }
    void showScrollUpButton() { swipes_.showScrollUpButton(); }
    void hideScrollUpButton() { swipes_.hideScrollUpButton(); }
    float getCameraTopY() const { return swipes_.getCameraTopY(); }
    // Kills the running camera move (its completion does not run) and forgets it.
    void stopCameraMoving() { swipes_.stopCameraMoving(); }
    void doSeekComplete() { swipes_.doSeekComplete(); }
    // The view's touch selection: a finger on the grid background, and its lifting.
    void selectCameraHandler() { swipes_.selectCameraHandler(); }
    void deselectCameraHandler() { swipes_.deselectCameraHandler(); }
    void nullifyCameraTweender() { cameraTweener = {}; }
    // A camera move exists and is playing.
    bool cameraIsMoving() const { return swipes_.cameraIsMoving(); }

    // The grid the screen drives (trackList, else TrackList::I), and the one-shot preview.
    orlenti::Vesmira::comp::TrackList::TrackList* grid() const;
    orlenti::Vesmira::comp::TrackList::OneShotPlayingIndicator* oneShot() const;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    platform::Routine startRoutine_();

    platform::Selectable* cameraSelectable_ = nullptr;
};

}  // namespace vz::comp
