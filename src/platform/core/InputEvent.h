#pragma once
// Raw input as the backends deliver it: fingers in screen pixels (y down; the mouse is
// finger 0), text typed, keys pressed, wheel turns. The input layer turns these into gestures.
#include <string>

#include "platform/core/Math.h"

namespace vz::platform {

struct InputEvent {
    enum class Type { FingerDown, FingerMove, FingerUp, Text, Key, Wheel };
    Type type = Type::FingerMove;
    int finger = 0;
    Vec2 screen{};
    std::string text;  // Text: UTF-8 typed; Key: the key name ("Return", "Backspace", "Escape", ...)
    // Wheel: notches turned, x to the right, y away from the user (up); `screen` is the pointer.
    Vec2 wheel{};
};

}  // namespace vz::platform
