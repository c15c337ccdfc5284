#pragma once
// Where the phone-shaped canvas sits in a window of any shape: the largest rectangle of the
// reference aspect (1080 x 1920) that fits the drawable, centred, with bars on the other sides.
// Window coordinates are SDL's (points on a HiDPI screen), the drawable's are pixels; the
// viewport is in drawable pixels, and points are mapped into it relative to its top left.
#include "platform/core/Math.h"

namespace vz::platform {

class Letterbox {
public:
    // For a window of `windowW` x `windowH` points whose drawable is `drawableW` x `drawableH`
    // pixels (the same on an ordinary screen, twice that on a 2x HiDPI screen).
    static Letterbox fit(int windowW, int windowH, int drawableW, int drawableH);

    // The viewport in drawable pixels.
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // Drawable pixels per window point, across and down.
    Vec2 pixelsPerPoint() const { return scale_; }

    // A window point -> viewport pixels (outside 0..size in the bars).
    Vec2 windowToViewport(Vec2 windowPoint) const;
    // A point given as a fraction of the window (touch events) -> viewport pixels.
    Vec2 normalizedToViewport(Vec2 fraction) const;
    // Viewport pixels -> a window point (where the OS wants a rectangle, e.g. the text caret).
    Vec2 viewportToWindow(Vec2 viewportPx) const;

private:
    int x_ = 0, y_ = 0, w_ = 1, h_ = 1;
    int drawableW_ = 1, drawableH_ = 1;
    Vec2 scale_{1, 1};
};

}  // namespace vz::platform
