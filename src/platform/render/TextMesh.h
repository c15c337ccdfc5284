#pragma once
// World text centred on its node (tile labels).
#include <string>

#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

class TextMesh : public Drawable {
public:
    std::string text;
    float fontSize = 0.3f;  // world units
    Vec2 box{1, 0.5f};      // world units, centred on the node
    TextAlign align = TextAlign::Center;
    bool bold = false;

    Rect worldBounds() const override;
    void draw(Renderer& r, const DrawContext& ctx) override;
};

}  // namespace vz::platform
