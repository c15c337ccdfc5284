#pragma once
// The More page: when it comes up the app's curtains take its colours.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace vz {

class MoreView : public platform::Component {
public:
    platform::Color topCurtainColor{0.067f, 0.071f, 0.094f, 1};
    platform::Color bottomCurtainColor{0.106f, 0.114f, 0.149f, 1};

    void onEnable() override;
};

}  // namespace vz
