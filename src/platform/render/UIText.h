#pragma once
// UI label in its node's rectangle.
#include <string>

#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

class UIText : public Drawable {
public:
    std::string text;
    float fontSize = 40;  // canvas units
    TextAlign align = TextAlign::Center;
    bool bold = false;

    void draw(Renderer& r, const DrawContext& ctx) override;
};

}  // namespace vz::platform
