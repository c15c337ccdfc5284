#pragma once
// Keeps UI content out of the screen's cut-outs: stretched over its parent, inset by the safe area.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class Node;
}

namespace vz::comp {

class SafeAreaPinner : public platform::Component {
public:
    platform::Node* parentRect = nullptr;
    platform::Rect lastSafeArea;

    void awake() override;
    void start() override;
    // Applies safe area `s` of a screen sw x sh pixels.
    void ApplySafeArea(const platform::Rect& s, float sw, float sh);
};

}  // namespace vz::comp
