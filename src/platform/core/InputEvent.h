#pragma once
// Raw input as the backends deliver it: fingers in screen pixels (y down; the mouse is
// finger 0), text typed, keys pressed. The input layer turns these into gestures.
#include <string>

#include "platform/core/Math.h"

namespace vz::platform {

struct InputEvent {
    enum class Type { FingerDown, FingerMove, FingerUp, Text, Key };
    Type type = Type::FingerMove;
    int finger = 0;
    Vec2 screen{};
    std::string text;  // Text: UTF-8 typed; Key: the key name ("Return", "Backspace", "Escape", ...)
};

}  // namespace vz::platform
