#pragma once
// The editor screen: the controller of the app's main screen and the hub through which other
// parts reach the open pack, the catalogue, the composition persistor, the last used pattern, the
// one-shot preview and the camera moves. It sits on the world camera's node: moving it moves the
// view. Its concerns live in classes beside it, each with its state, and are reached through it:
// packChoice() (the pack choice and the current pack), tabs() (views and footer tabs) and
// swipes() (swipes and the scroll-up button). Main thread only.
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
    // The concerns, each with its own state.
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
    const PackChoice& packChoice() const { return choice_; }

    // --- Scene wiring ------------------------------------------------------------------------
    platform::ImagePtr voicePatternSprite;
    orlenti::Vesmira::comp::TrackList::OneShotTilePlayer* oneShotPlayingIndicator = nullptr;
    // The grid, set by the grid scene builder when it makes the grid for this screen.
    orlenti::Vesmira::comp::TrackList::TrackList* trackList = nullptr;
    GroupsTVController* groupsTVController = nullptr;
    // The app opens on the catalogue one frame after the screen starts (stand-alone grid scenes
    // of tests and benchmarks switch it off).
    bool choosePackWhenStarted = true;

    // Added to the same node when the screen is created.
    CompositionPersistor* cp = nullptr;
    platform::Camera* mainCamera = nullptr;
    // The pattern of the tile dropped or put back last.
    orlenti::Vesmira::Packs::AudioPatternSOPtr lastUsedAPSO;

    // The grid the screen drives (trackList), and the one-shot preview.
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
