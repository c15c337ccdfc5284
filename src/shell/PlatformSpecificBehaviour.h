#pragma once
// Per-platform tweaks of a UI element. The desktop build counts as the phone build it ports to.
#include "platform/scene/Component.h"

namespace vz {

class PlatformSpecificBehaviour : public platform::Component {
public:
    bool disableOnAndroid = false;
    bool disableOnIOS = false;
    bool customHeight = false;
    float customHeightAndroid = 0;
    float customHeightIOS = 0;

    void onEnable() override;
};

}  // namespace vz
