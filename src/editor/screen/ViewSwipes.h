#pragma once
// The view's moves on the editor screen: swipes up and down a screen, left and right two screens
// (within the grid's camera limits), the scroll-up button, and the touch on the grid background
// that stops a move. The editor screen sits on the world camera's node, so moving that node moves
// the view; each move but the scroll-up ends with the camera fixed and the player seeked.
// Main thread only.
#include "platform/tween/Tween.h"

namespace vz::platform {
class Finger;
}

namespace vz::comp {

class ScrollUpButton;
class TrackListEditorMB;

class ViewSwipes {
public:
    explicit ViewSwipes(TrackListEditorMB& editor) : editor_(editor) {}

    ScrollUpButton* scrollUpButton = nullptr;
    // The running camera move started by a swipe, or none.
    platform::Tween cameraTweener;

    // Swipes over the grid only, on the editor, and not while the screen is locked.
    void onSwipe(platform::Finger& f, int direction);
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
    void selectCameraHandler();
    void deselectCameraHandler();
    // Forgets the camera move without stopping it.
    void nullifyCameraTweender() { cameraTweener = {}; }
    // A camera move exists and is playing.
    bool cameraIsMoving() const { return cameraTweener.isPlaying(); }
    // The running move goes along the grid (a side swipe): the play position rides with it. A
    // move up or down leaves the play position where it is.
    bool cameraIsMovingSideways() const { return cameraIsMoving() && sideways_; }

private:
    // Kills a running move and starts one of the camera's y (or x) to `to`.
    platform::Tween moveCamera(bool horizontal, float to, float seconds, platform::Ease ease, bool completes);
    bool viewWithinLimits() const;

    TrackListEditorMB& editor_;
    bool sideways_ = false;  // the last move made went along the grid
};

}  // namespace vz::comp
