#pragma once
// The horizontal drag of the view, on the world camera. Each frame after all updates it moves
// the camera against the horizontal movement of its fingers (fully inside the camera limits,
// at 38 percent outside them) and, while the user drags the view, moves the play position
// marker with it, which is how the user scrubs. Only a drag that goes sideways first scrubs: one
// that goes up or down first is a swipe to other rows and leaves the view's x and the play
// position alone until the fingers are lifted. The song overview drags the view by this path too
// (dragTo), holding the view's selection with its own finger.
#include "platform/core/Math.h"
#include "platform/input/FingerFilter.h"
#include "platform/input/ScreenDepth.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class Camera;
class Finger;
class Node;
class Selectable;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {

class TrackList;

class TLDragCamera : public vz::platform::Component {
public:
    static constexpr float SENSITIVITY_OUTSIDE = 0.38f;

    // Fingers that did not begin over the UI and that select the camera's own selection.
    vz::platform::FingerFilter Use;
    vz::platform::ScreenDepth ScreenDepth;
    float Sensitivity = 1;
    float Dampening = -1;  // -1: the camera follows at once
    // Screen pixels the fingers travel before a drag counts as sideways or as up and down.
    static constexpr float AXIS_SLOP_PX = 12;
    vz::platform::Node* indicatorTransform = nullptr;
    vz::platform::Vec3 remainingDelta{};

    void AddFinger(vz::platform::Finger& finger) { Use.addFinger(finger); }
    void RemoveFinger(vz::platform::Finger& finger) { Use.removeFinger(finger); }
    void RemoveAllFingers() { Use.removeAllFingers(); }

    void awake() override;
    void lateUpdate() override;

    // While the view's selection is held by a finger of the UI (the song overview's): the view
    // and the play position of `grid` to world x as a drag of the view that went there leaves
    // them until its release: the camera centred on x within its limits, the marker at x within
    // the grid and the play position's time from it. The release (the editor's, when the finger
    // lifts) clamps the marker and seeks a playing transport, as after any drag.
    void dragTo(TrackList& grid, float worldX);

    // The direction the current drag took (Undecided until it has moved AXIS_SLOP_PX).
    enum class Axis { Undecided, Sideways, UpDown };
    Axis dragAxis() const { return axis_; }

private:
    vz::platform::Node* marker(TrackList& grid) const;

    Axis axis_ = Axis::Undecided;
    float travelX_ = 0, travelY_ = 0;  // of the current drag, in screen pixels
    vz::platform::Camera* camera_ = nullptr;
    vz::platform::Selectable* selection_ = nullptr;
};

}  // namespace orlenti::Vesmira::comp::TrackList
