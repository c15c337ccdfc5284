#pragma once
// The world camera: orthographic, looking along +z from its node's position. Objects farther
// than `farClipPlane` from the camera are not drawn (the app hides the grid world that way).
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace vz::platform {

class Camera : public Component {
public:
    // Half the visible world height, in world units.
    float orthographicSize = 5;
    float farClipPlane = 100;
    Color background{0.07f, 0.07f, 0.09f, 1};

    static Camera* main();
    void awake() override;
    void onDestroy() override;

    // Viewport of the screen in pixels (the whole output unless set).
    void setScreenSize(int w, int h) { screenW_ = w, screenH_ = h; }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    float aspect() const { return screenH_ > 0 ? static_cast<float>(screenW_) / screenH_ : 1; }
    float halfWidth() const { return orthographicSize * aspect(); }
    // Visible world rectangle.
    Rect viewRect() const;
    // Screen pixels (y down) <-> world at depth 0.
    Vec2 worldToScreen(Vec2 world) const;
    Vec2 screenToWorld(Vec2 screenPx) const;
    // World units -> pixels.
    float pixelsPerUnit() const { return orthographicSize > 0 ? screenH_ / (2 * orthographicSize) : 1; }

private:
    int screenW_ = 540, screenH_ = 960;
};

}  // namespace vz::platform
