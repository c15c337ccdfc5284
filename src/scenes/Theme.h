#pragma once
// The app's colours and sizes in one place.
#include "platform/core/Math.h"

namespace vz::scenes {

struct Theme {
    static constexpr platform::Color background{0.067f, 0.071f, 0.094f, 1};  // #11121A
    static constexpr platform::Color panel{0.106f, 0.114f, 0.149f, 1};       // #1B1D26
    static constexpr platform::Color panelLight{0.153f, 0.165f, 0.212f, 1};  // #272A36
    // Deep enough for the text colour on it (primary buttons) to read at 4.8:1.
    static constexpr platform::Color accent{0.341f, 0.314f, 0.902f, 1};  // #5750E6
    static constexpr platform::Color text{0.93f, 0.93f, 0.96f, 1};
    static constexpr platform::Color textDim{0.60f, 0.62f, 0.70f, 1};
    static constexpr platform::Color scrim{0.0f, 0.0f, 0.0f, 0.55f};
    static constexpr platform::Color hairline{1.0f, 1.0f, 1.0f, 0.07f};
    static constexpr platform::Color hit{1.0f, 0.72f, 0.30f, 1};  // #FFB84D
    static constexpr platform::Color veil{0.04f, 0.04f, 0.06f, 0.72f};
    // The smallest text: 11 sp on a phone, 3 canvas units a dp at 1080 wide.
    static constexpr float minTextSize = 33;
};

}  // namespace vz::scenes
