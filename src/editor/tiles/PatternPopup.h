#pragma once
// The popup that opens next to a tapped tile with the actions play, duplicate and remove. It
// places itself diagonally next to the tile once per showing: above it unless that would run
// into the top bar, to its right unless that would run off the right edge, never off the left
// edge; while it animates out it stays where it was. Screen positions are pixels, y down.
#include <functional>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class Camera;
class UIPopup;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;
class TrackList;

class PatternPopup : public vz::platform::Component {
public:
    // The grid whose tiles it acts on (made before it, living as long as it).
    explicit PatternPopup(TrackList& grid) : grid_(grid) {}

    vz::platform::Node* containerRT = nullptr;  // moved to the computed position
    vz::platform::Node* visiblePart = nullptr;  // its size is the popup's size
    vz::platform::Button* playButton = nullptr;
    vz::platform::Button* duplicateButton = nullptr;
    vz::platform::Button* removeButton = nullptr;
    vz::platform::Vec2 fingerPosition;  // not used for placement
    vz::platform::Camera* mainCamera = nullptr;

    vz::platform::Vec2 deltaUp, deltaDown, deltaLeft, deltaRight;
    vz::platform::Vec2 delta_sp, presenterSide_sp;
    vz::platform::Vec2 properPosition;
    bool needProperPositionCalculations = true;

    AudioPatternTilePresenter05f* presenter() const;
    // The tap that opens the popup: each showing places the popup afresh.
    void setTarget(vz::platform::Vec2 fingerPos, AudioPatternTilePresenter05f* tile);
    // The three buttons' actions, in their order.
    void setActions(std::function<void()> play, std::function<void()> duplicate,
                    std::function<void()> remove);

    void PopupShowCallback();
    void PopupHideCallback();
    void movePopupToProperPosition();

    void awake() override;
    void onEnable() override;

private:
    TrackList& grid_;
    vz::platform::NodeRef presenter_;
    vz::platform::UIPopup* popup_ = nullptr;
    std::function<void()> actions_[3];
};

}  // namespace orlenti::Vesmira::comp::TrackList
