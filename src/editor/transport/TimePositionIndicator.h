#pragma once
// Read-out of the timeline player's own time ("mm:ss"). Refreshes while the player plays, each
// time the player has moved more than 0.1 s away from the shown time; still while paused.
// Main thread only.
#include "platform/scene/Component.h"

namespace vz::platform {
class Director;
class UIText;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {

class TimePositionIndicator : public vz::platform::Component {
public:
    // Null: the text on this node, found at start.
    vz::platform::UIText* label = nullptr;
    // Null: the grid's timeline player, taken at start.
    vz::platform::Director* myDirector = nullptr;

    double time() const { return _time; }
    // Stores and renders (no clamp: the player's time is never negative).
    void setTime(double value);

    void start() override;
    void update() override;

private:
    double _time = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
