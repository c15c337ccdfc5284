#pragma once
// How a label's text looks: its size, colour, weight, alignment and how many lines it may wrap
// onto (an ellipsis past them). Built with designated initialisers at the call site, e.g.
// {.size = 42, .color = Theme::text, .bold = true}.
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace vz::scenes {

struct TextStyle {
    float size = 40;
    platform::Color color{1, 1, 1, 1};
    bool bold = false;
    platform::TextAlign align = platform::TextAlign::Left;
    int lines = 1;
};

}  // namespace vz::scenes
