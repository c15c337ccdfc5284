#pragma once
// The render pass: the world through the main camera (culled, sorted by layer and order), then
// the UI canvas in hierarchy order. Also finds the UI element under a screen point.
#include "platform/core/Math.h"

namespace vz::platform {

class Renderer;
class Node;

class RenderSystem {
public:
    static void render(Renderer& r);
    // Pixels per canvas unit for a screen of w x h; the canvas is at least 1080 x 1920 units.
    static float canvasScaleFor(int w, int h);
    // Sets the canvas size from the screen size (called by the backends on resize).
    static void fitCanvas(int w, int h);
    // Topmost UI node whose drawable takes touches under `screenPx`, or null.
    static Node* raycastUI(Vec2 screenPx);
    // Screen pixels (y down) -> canvas units (y up), and back.
    static Vec2 screenToCanvas(Vec2 screenPx);
    static Vec2 canvasToScreen(Vec2 canvas);
    // Number of world drawables drawn in the last frame (culling checks).
    static int lastWorldDrawCount();
    // Background colour behind everything.
    static void setBackground(Color c);
    static int screenWidth();
    static int screenHeight();
};

}  // namespace vz::platform
