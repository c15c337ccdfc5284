#pragma once
// Clips the drawing and the touches of a UI node's children to its rectangle (scroll areas).
#include "platform/scene/Component.h"

namespace vz::platform {

class UIClip : public Component {};

}  // namespace vz::platform
