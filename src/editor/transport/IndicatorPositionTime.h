#pragma once
// Read-out of the play position ("mm:ss"): follows the grid's indicatorTimePos each frame, once
// it has moved more than 0.5 s away from the shown time, so it also shows a dragged position.
// Main thread only.
#include "platform/scene/Component.h"

namespace vz::platform {
class UIText;
}

namespace orlenti::Vesmira::comp::TrackList {

class IndicatorPositionTime : public vz::platform::Component {
public:
    // Null: the text on this node, found when the component wakes.
    vz::platform::UIText* label = nullptr;

    float time() const { return _time; }
    // Stores the value, below 0 as 0, and renders it.
    void setTime(float value);

    void awake() override;
    void update() override;

private:
    float _time = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
