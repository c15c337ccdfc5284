#pragma once
// How well one colour reads on another, as the web's accessibility guidelines measure it: the
// ratio of the relative luminances (plus 0.05 each), from 1 (the same) to 21 (black on white).
// Text wants 4.5 or more.
#include "platform/core/Math.h"

namespace vz::platform {

class Contrast {
public:
    static constexpr float kReadable = 4.5f;

    // Relative luminance of an sRGB colour, 0 (black) to 1 (white); alpha is not looked at.
    static float luminance(Color c);
    static float ratio(Color a, Color b);
    // Of `light` and `dark`, the one that reads better on `fill`.
    static Color readableOn(Color fill, Color light, Color dark);
};

}  // namespace vz::platform
