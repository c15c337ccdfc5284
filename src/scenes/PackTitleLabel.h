#pragma once
// Shows the current pack's title in a label (the editor's top bar).
#include "platform/scene/Component.h"

namespace vz::platform {
class UIText;
}

namespace vz::scenes {

class PackTitleLabel : public platform::Component {
public:
    platform::UIText* label = nullptr;
    void update() override;
};

}  // namespace vz::scenes
