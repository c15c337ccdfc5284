#pragma once
// A component that draws. World drawables are culled by their bounds and sorted by layer and
// order; UI drawables draw in hierarchy order over the world.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace vz::platform {

class Renderer;
class Camera;

struct DrawContext {
    const Camera* camera = nullptr;  // world pass only
    float canvasScale = 1;           // pixels per canvas unit (UI pass)
    int screenH = 0;
    // Canvas rectangle (y up) -> screen pixels (y down).
    Rect canvasToScreen(const Rect& r) const {
        return {r.x * canvasScale, screenH - (r.y + r.h) * canvasScale, r.w * canvasScale, r.h * canvasScale};
    }
    // World rectangle -> screen pixels (world pass).
    Rect worldToScreen(const Rect& r) const;
};

class Drawable : public Component {
public:
    Drawable() { drawable_ = true; }
    Color color{1, 1, 1, 1};
    virtual void draw(Renderer& r, const DrawContext& ctx) = 0;
    // World bounds for culling; world drawables override it.
    virtual Rect worldBounds() const { return {}; }
    // UI: whether touches stop here.
    bool raycastTarget = false;
};

}  // namespace vz::platform
