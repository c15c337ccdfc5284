#pragma once
// Gesture thresholds, all in one place. Distances are pixels of a 1920-pixel-high screen and
// scale with the real screen height; times are unscaled seconds.
namespace vz::platform {

struct InputSettings {
    // A finger lifted within this time of touching down, having moved at most tapMaxMove, taps.
    float tapThreshold = 0.25f;
    float tapMaxMove = 30;
    // A finger kept down this long, having moved at most holdMaxMove, is held down (once).
    float holdThreshold = 0.4f;
    float holdMaxMove = 30;
    // A finger lifted after moving at least swipeMinDistance from where it touched down, at a
    // release speed of at least swipeMinVelocity (pixels per second, measured over the last
    // swipeVelocityWindow seconds), swipes. Fingers that were held down never swipe.
    float swipeMinDistance = 120;
    float swipeMinVelocity = 600;
    float swipeVelocityWindow = 0.1f;
    // Screen height the distances above are given for.
    float referenceHeight = 1920;
};

}  // namespace vz::platform
