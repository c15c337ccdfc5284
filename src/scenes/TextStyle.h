#pragma once
// How a label's text looks: its size, colour, weight, alignment and how many lines it may wrap
// onto (an ellipsis past them), and whether a long word shrinks the text instead of breaking. Built with
// designated initialisers at the call site, e.g.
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
    // 0: a word wider than the box is broken; else the label shrinks down to this size so that
    // its widest word fits (see Label::minFontSize).
    float minSize = 0;
    // Lines hang from the box's top (a body under a title) instead of being centred in it.
    bool top = false;
};

}  // namespace vz::scenes
