#pragma once
// The editor screen: the controller of the app's main screen and the hub through which other
// parts reach the open pack, the catalogue, the composition persistor, the last used pattern, the
// one-shot preview and the camera moves. It runs the pack choice (back to the catalogue, stop,
// empty the grid, wait for a pick, prepare the pack, show the editor, rebuild the palette),
// switches views through the three footer tabs, and moves the view with swipes and the scroll-up
// button. It sits on the world camera's node: moving it moves the view. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "editor/screen/TwoStateButtonMB.h"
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
public:
    static TrackListEditorMB* I;

    TrackListEditorMB();
    ~TrackListEditorMB() override;

    // --- Scene wiring ------------------------------------------------------------------------
    std::vector<TwoStateButtonMB*> footerButtons;
    TwoStateButtonMB* packSelectorButton = nullptr;
    TwoStateButtonMB* myTracksButton = nullptr;
    TwoStateButtonMB* moreButton = nullptr;
    ScrollUpButton* scrollUpButton = nullptr;
    LastPackButton* lastPackButton = nullptr;
    platform::Node* lastUsedPackInfoGO = nullptr;
    platform::ImagePtr voicePatternSprite;
    // The catalogue (owned by the screen; set with setPackBox).
    so::PackBox* packBox = nullptr;
    orlenti::Vesmira::comp::TrackList::OneShotTilePlayer* oneShotPlayingIndicator = nullptr;
    orlenti::Vesmira::comp::TrackList::TrackList* trackList = nullptr;  // null: TrackList::I
    GroupsTVController* groupsTVController = nullptr;
    platform::UIPopup* packSelectorView = nullptr;
    platform::UIPopup* tracklistEditorView = nullptr;
    platform::UIPopup* mainView = nullptr;
    platform::UIPopup* moreView = nullptr;
    platform::UIPopup* myTracksView = nullptr;
    platform::UIPopup* curtainView = nullptr;
    // Hooks to parts that are not in the scene yet: the tutorial switched on (true) or off for
    // the current pack, and the rate-the-app prompt offered on a tracked way back.
    std::function<void(bool hasTutorial)> tutorialSwitch;
    std::function<void()> showRateUsIfNeed;
    // The app opens on the catalogue one frame after the screen starts (stand-alone grid scenes
    // of tests and benchmarks switch it off).
    bool choosePackWhenStarted = true;

    // Added to the same node when the screen is created.
    CompositionPersistor* cp = nullptr;
    platform::Camera* mainCamera = nullptr;
    // The pattern of the tile dropped or put back last.
    orlenti::Vesmira::Packs::AudioPatternSOPtr lastUsedAPSO;
    // The running camera move started by a swipe, or none.
    platform::Tween cameraTweener;

    void setPackBox(std::unique_ptr<so::PackBox> box);

    // --- Pack choice ---------------------------------------------------------------------------
    void choosePack(bool trackBehaviour);
    platform::Routine choosePackRoutine();
    so::PackInfo* currentPackInfo() const { return _currentPackInfo; }
    // Makes `info` current: releases another pack's content, switches the tutorial, starts the
    // preparation, logs the use, updates the last-pack button. Null just clears it.
    void setCurrentPackInfo(so::PackInfo* info);
    // Stores the pack without preparing it (stand-alone grid scenes and their tests).
    void storeCurrentPackInfo(so::PackInfo* info) { _currentPackInfo = info; }
    // The current pack's content, or null.
    orlenti::Vesmira::Packs::PatternsPackSO* currentPack() const;
    void onSelectPackHandler(so::PackInfo* packInfo);
    void packReadyCallback();
    void packFailCallback();
    bool packSelectorViewIsBusy() const;
    // The pack-choice routine is running.
    bool isChoosingPack() const;

    // --- Views and tabs ------------------------------------------------------------------------
    void showTracklistEditorView();
    void showPackSelectorView();
    void selectPackSelector();
    void selectMyTracks();
    void selectMore();
    void selectButton(TwoStateButtonMB* button);
    void forceToMyTracksView();
    // Called after the newest track got its accent (my tracks sets it).
    std::function<void()> showNewestTrackAccent;

    // --- View movement -------------------------------------------------------------------------
    void SwipeUp();
    void SwipeDown();
    void SwipeLeft();
    void SwipeRight();
    void ScrollUp();
    void scrollUpIfNeed();
    void showScrollUpButton();
    void hideScrollUpButton();
    float getCameraTopY() const;
    // Kills the running camera move (its completion does not run) and forgets it.
    void stopCameraMoving();
    void doSeekComplete();
    // The view's touch selection: a finger on the grid background, and its lifting.
    void selectCameraHandler();
    void deselectCameraHandler();
    void nullifyCameraTweender() { cameraTweener = {}; }
    // A camera move exists and is playing.
    bool cameraIsMoving() const { return cameraTweener.isPlaying(); }

    bool isSecondTutorialCompletionCriteriaReady() const;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    orlenti::Vesmira::comp::TrackList::TrackList* grid() const;
    orlenti::Vesmira::comp::TrackList::OneShotPlayingIndicator* oneShot() const;
    platform::Routine startRoutine_();
    platform::Routine forceToMyTracksRoutine();
    // Stand-ins for transport steps: stop playback and rewind; the grid's length from the bar.
    void stopPlayback();
    platform::Routine initPackRelatedThingsRoutine();
    // Kills a running move and starts one of the camera's y (or x) to `to`.
    platform::Tween moveCamera(bool horizontal, float to, float seconds, platform::Ease ease, bool completes);
    bool viewWithinLimits() const;
    void onSwipe(platform::Finger& f, int direction);

    so::PackInfo* _currentPackInfo = nullptr;
    so::PackInfo* _cachedPackInfo = nullptr;
    std::unique_ptr<so::PackBox> ownedPackBox_;
    platform::RoutineId chooseRoutine_ = 0;
    // The pack-choice routine holds the busy lock from the pick until the palette is rebuilt.
    bool choiceLocked_ = false;
    platform::Selectable* cameraSelectable_ = nullptr;
    platform::HandlerId selectId_ = 0, deselectId_ = 0, selectPackId_ = 0, swipeId_ = 0;
    platform::HandlerId packTabId_ = 0, myTracksTabId_ = 0, moreTabId_ = 0, scrollUpId_ = 0;
};

}  // namespace vz::comp
