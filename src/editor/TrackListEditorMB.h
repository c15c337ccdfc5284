#pragma once
// The editor screen: the hub through which the grid reaches the open pack, the composition
// persistor, the last used pattern, the one-shot preview and the camera moves. It sits on the
// world camera's node. This holds what the grid needs; the pack choice, the views and the
// swipe moves of the editor screen build on it.
#include "palette/AudioPatternSO.h"
#include "platform/render/Image.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"
#include "platform/tween/Tween.h"

namespace vz::so {
class PackInfo;
}
namespace vz::platform {
class Camera;
class Selectable;
}  // namespace vz::platform
namespace orlenti::Vesmira::comp::TrackList {
class OneShotTilePlayer;
}

namespace vz::comp {

class CompositionPersistor;

class TrackListEditorMB : public platform::Component {
public:
    static TrackListEditorMB* I;

    // Added to the same node when the screen is created.
    CompositionPersistor* cp = nullptr;
    platform::Camera* mainCamera = nullptr;
    // The pattern of the tile dropped or put back last.
    orlenti::Vesmira::Packs::AudioPatternSOPtr lastUsedAPSO;
    platform::ImagePtr voicePatternSprite;
    orlenti::Vesmira::comp::TrackList::OneShotTilePlayer* oneShotPlayingIndicator = nullptr;
    // The running camera move started by a swipe, or none.
    platform::Tween cameraTweener;

    so::PackInfo* currentPackInfo() const { return _currentPackInfo; }
    void setCurrentPackInfo(so::PackInfo* info) { _currentPackInfo = info; }

    // A camera move exists and is playing.
    bool cameraIsMoving() const { return cameraTweener.isPlaying(); }
    // Kills the running camera move (its completion does not run) and forgets it.
    void stopCameraMoving();
    void nullifyCameraTweender() { cameraTweener = {}; }
    // The view's touch selection: a finger on the grid background, and its lifting.
    void selectCameraHandler();
    void deselectCameraHandler();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    so::PackInfo* _currentPackInfo = nullptr;
    platform::Selectable* cameraSelectable_ = nullptr;
    platform::HandlerId selectId_ = 0, deselectId_ = 0;
};

}  // namespace vz::comp
