#pragma once
// Keeps the same width of grid visible on screens narrower than the design aspect.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class Camera;
class Node;
}  // namespace vz::platform

class MainCameraSizeFixer : public vz::platform::Component {
public:
    float fixRatio = 1;
    // The canvas scaler's reference resolution.
    vz::platform::Vec2 scaler{1080, 1920};
    // The canvas root (UI units); its scale factor is read by the pattern popup.
    vz::platform::Node* canvas = nullptr;
    vz::platform::Camera* camera = nullptr;

    // Pixels per canvas unit on the current screen.
    float canvasScaleFactor() const;
    void start() override;
};
