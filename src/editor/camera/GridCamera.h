#pragma once
// The view limits of the grid: where the world camera may stand so that the grid fills the part
// of the screen between the top bar (less the column headers) and the bottom panel, computed
// once at start from the bars' places on the screen. Also the conversions between the screen,
// the UI canvas and the world that the limits and the drop rule need. Main thread only.
#include <cstdint>

#include "platform/core/Math.h"

namespace vz::platform {
class Node;
}

namespace orlenti::Vesmira::comp::TrackList {

class TrackList;

class GridCamera {
public:
    explicit GridCamera(TrackList& grid) : grid_(grid) {}

    // Bottom-left, top-right and top-left stands of the camera.
    vz::platform::Vec3 cameraBL{}, cameraTR{}, cameraTL{};
    // How far the column headers reach below the top bar.
    float headerDeltaY = 0;

    // Puts the camera at (0, 0, 0) to measure the bars, then at the top-left stand.
    void computeCameraLimits();
    // The screen's left `canvasUnits` (the track headers' column) hide the grid: at its leftmost
    // stand the grid's left edge lies at the column's right edge. Set before the limits are
    // computed; 0 (the default) is the screen's own edge.
    void setLeftMargin(float canvasUnits) { leftMarginCanvas_ = canvasUnits; }
    float leftMargin() const { return leftMarginCanvas_; }
    // The world rectangle of the grid's window on the screen now: between the top bar (less the
    // column headers), the bottom panel and the left margin.
    vz::platform::Rect visibleWorldRect() const;
    vz::platform::Vec3 getCameraClampedPosition(vz::platform::Vec3 p) const;
    void fixCameraPosition();
    // Within about 0.1 world units of the limits.
    bool isCameraInBounds(vz::platform::Vec3 p) const;
    // The camera's x onto the play position marker.
    void moveCameraToIndicatorPosition();

    // The world point under a screen point (pixels).
    vz::platform::Vec3 worldOfScreen(vz::platform::Vec2 screenPx) const;
    // The world rectangle a UI node covers on the screen.
    vz::platform::Rect uiWorldRect(vz::platform::Node* uiNode) const;
    // Screen rows (pixels, y down) between the top bar and the bottom panel: the part of the
    // screen where the grid is seen. Drawing skips what lies wholly outside it.
    bool gridWindowPx(float& top, float& bottom) const;

private:
    // The left margin in world units, at the camera's scale.
    float leftMarginWorld() const;

    TrackList& grid_;
    float leftMarginCanvas_ = 0;
    float headerHeight_ = 0;  // a column header's full height (headerDeltaY changes later)
    mutable int64_t windowFrame_ = -1;
    mutable float windowTop_ = 0, windowBottom_ = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
