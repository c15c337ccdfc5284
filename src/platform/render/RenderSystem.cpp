#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Drawable.h"
#include "platform/render/Layers.h"
#include "platform/render/Renderer.h"
#include "platform/render/UIClip.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace vz::platform {
namespace {
int g_worldCount = 0;
int g_screenW = 540, g_screenH = 960;
Color g_background{0.06f, 0.06f, 0.08f, 1};

struct WorldItem {
    Drawable* d;
    int layer;
    int order;
    size_t seq;
};

void collectWorld(Node& n, std::vector<WorldItem>& out, const Rect& view, float camZ, float farClip,
                  size_t& seq) {
    if (!n.activeInHierarchy() || n.ui) return;
    int visibleDepth = -1;  // worked out for the first drawable of the node
    for (auto& c : n.components()) {
        if (!c->drawable() || !c->enabledAndAwake()) continue;
        if (visibleDepth < 0) visibleDepth = n.worldPosition().z - camZ <= farClip ? 1 : 0;
        if (!visibleDepth) break;
        auto* d = static_cast<Drawable*>(c.get());
        if (!d->worldBounds().overlaps(view)) continue;
        out.push_back({d, Layers::indexOf(n.layer), n.order, seq++});
    }
    for (size_t i = 0; i < n.childCount(); ++i) collectWorld(*n.child(i), out, view, camZ, farClip, seq);
}

void drawUI(Node& n, Renderer& r, const DrawContext& ctx) {
    if (!n.activeInHierarchy() || n.worldAlpha() <= 0) return;
    if (n.ui) {
        for (auto& c : n.components())
            if (c->drawable() && c->enabledAndAwake()) static_cast<Drawable*>(c.get())->draw(r, ctx);
    }
    const bool clip = n.ui && n.getComponent<UIClip>() != nullptr;
    if (clip) r.pushClip(ctx.canvasToScreen(n.worldRect()));
    for (size_t i = 0; i < n.childCount(); ++i) drawUI(*n.child(i), r, ctx);
    if (clip) r.popClip();
}

Node* hitUI(Node& n, Vec2 canvas) {
    if (!n.activeInHierarchy() || n.worldAlpha() <= 0) return nullptr;
    if (n.ui && n.getComponent<UIClip>() && !n.worldRect().contains(canvas)) return nullptr;
    for (size_t i = n.childCount(); i-- > 0;)
        if (Node* h = hitUI(*n.child(i), canvas)) return h;
    if (!n.ui) return nullptr;
    for (auto& c : n.components()) {
        if (!c->drawable() || !c->enabledAndAwake()) continue;
        if (static_cast<Drawable*>(c.get())->raycastTarget && n.worldRect().contains(canvas)) return &n;
    }
    return nullptr;
}
}  // namespace

float RenderSystem::canvasScaleFor(int w, int h) {
    return std::min(static_cast<float>(w) / 1080.f, static_cast<float>(h) / 1920.f);
}

void RenderSystem::fitCanvas(int w, int h) {
    g_screenW = w;
    g_screenH = h;
    const float s = canvasScaleFor(w, h);
    // One axis keeps its reference size and the other grows: 1080 x 2400 pixels give scale 1 and a
    // canvas 2400 units high.
    Scene::setCanvasSize({w / s, h / s});
    if (Camera* cam = Camera::main()) cam->setScreenSize(w, h);
}

int RenderSystem::screenWidth() { return g_screenW; }
int RenderSystem::screenHeight() { return g_screenH; }
void RenderSystem::setBackground(Color c) { g_background = c; }

Vec2 RenderSystem::screenToCanvas(Vec2 p) {
    const float s = canvasScaleFor(g_screenW, g_screenH);
    // The flip uses the screen height in pixels, before scaling: at 540 x 960 the scale is 0.5 and
    // pixel (270, 240) becomes (540, 1440).
    return {p.x / s, (g_screenH - p.y) / s};
}

Vec2 RenderSystem::canvasToScreen(Vec2 c) {
    const float s = canvasScaleFor(g_screenW, g_screenH);
    return {c.x * s, g_screenH - c.y * s};
}

void RenderSystem::render(Renderer& r) {
    if (r.width() != g_screenW || r.height() != g_screenH) fitCanvas(r.width(), r.height());
    r.clear(g_background);
    // Reset up front, so a frame without an enabled camera reports 0.
    g_worldCount = 0;
    if (Camera* cam = Camera::main(); cam && cam->isActiveAndEnabled()) {
        cam->setScreenSize(r.width(), r.height());
        std::vector<WorldItem> items;
        size_t seq = 0;
        const Rect view = cam->viewRect();
        const float camZ = cam->node().worldPosition().z;
        for (auto& root : Scene::roots()) collectWorld(*root, items, view, camZ, cam->farClipPlane, seq);
        std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            return a.seq < b.seq;
        });
        DrawContext ctx;
        ctx.camera = cam;
        ctx.screenH = r.height();
        for (auto& it : items) it.d->draw(r, ctx);
        g_worldCount = static_cast<int>(items.size());
    }
    DrawContext ui;
    ui.canvasScale = canvasScaleFor(r.width(), r.height());
    ui.screenH = r.height();
    for (auto& root : Scene::roots()) drawUI(*root, r, ui);
}

Node* RenderSystem::raycastUI(Vec2 screenPx) {
    const Vec2 c = screenToCanvas(screenPx);
    auto& roots = Scene::roots();
    for (size_t i = roots.size(); i-- > 0;)
        if (Node* h = hitUI(*roots[i], c)) return h;
    return nullptr;
}

int RenderSystem::lastWorldDrawCount() { return g_worldCount; }

}  // namespace vz::platform
