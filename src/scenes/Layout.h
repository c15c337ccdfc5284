#pragma once
// Placement shorthands for the scene code, in canvas units with the parent's top-left or other
// corners as origin (y measured downwards from a top edge, upwards from a bottom edge).
#include "platform/scene/RectTransform.h"

namespace vz::scenes {

class Layout {
public:
    // A w x h box whose top-left corner is x right of and y below the parent's top-left corner.
    static platform::RectTransform topLeft(float x, float y, float w, float h);
    static platform::RectTransform topRight(float x, float y, float w, float h);
    static platform::RectTransform bottomLeft(float x, float y, float w, float h);
    static platform::RectTransform bottomRight(float x, float y, float w, float h);
    // Centred on the parent's centre, moved by (dx, dy) (y up).
    static platform::RectTransform centre(float dx, float dy, float w, float h);
    // The parent's full width (less the insets), h high, its top y below the parent's top.
    static platform::RectTransform topBand(float y, float h, float left = 0, float right = 0);
    // The parent's full width, h high, its bottom y above the parent's bottom.
    static platform::RectTransform bottomBand(float y, float h, float left = 0, float right = 0);
};

}  // namespace vz::scenes
