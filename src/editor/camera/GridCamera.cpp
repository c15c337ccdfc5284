#include "editor/camera/GridCamera.h"

#include <algorithm>
#include <cmath>

#include "editor/grid/ColumnHeader.h"
#include "editor/grid/TrackList.h"
#include "platform/core/Log.h"
#include "platform/input/ScreenDepth.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

Vec3 GridCamera::worldOfScreen(Vec2 screenPx) const {
    ScreenDepth depth;
    return depth.convert(screenPx, &grid_.scene.mainCamera);
}

Rect GridCamera::uiWorldRect(Node* uiNode) const {
    const Camera* cam = &grid_.scene.mainCamera;
    if (!uiNode) return {};
    const Rect c = uiNode->worldRect();  // canvas units, y up
    const Vec2 lo = cam->screenToWorld(RenderSystem::canvasToScreen({c.xMin(), c.yMin()}));
    const Vec2 hi = cam->screenToWorld(RenderSystem::canvasToScreen({c.xMax(), c.yMax()}));
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)};
}

void GridCamera::computeCameraLimits() {
    ColumnHeader* probe = grid_.headers.columnHeaderTemplate.instantiate({0, 0, 0}, nullptr);
    const float h = probe->backgroundHeight();
    headerDeltaY = h;
    headerHeight_ = h;
    probe->node().destroy();
    Node& cam = grid_.scene.mcTransform;
    cam.setWorldPosition({0, 0, 0});
    const Rect top = uiWorldRect(&grid_.scene.topButtonsUI);
    const Rect bottom = uiWorldRect(&grid_.scene.bottomRectUI);
    const float hw = top.w / 2;
    const float yb = bottom.yMax();
    const float yt = top.yMin();
    const float margin = leftMarginWorld();
    const Vec3 bl = grid_.gridBL_pos, tr = grid_.gridTR_pos;
    cameraBL = {bl.x + hw - margin, bl.y - yb, bl.z - 10};
    cameraTR = {tr.x - hw, tr.y - (yt - h), tr.z - 10};
    cameraTL = {cameraBL.x, cameraTR.y, cameraBL.z};
    cam.setWorldPosition(cameraTL);
}

float GridCamera::leftMarginWorld() const {
    const Camera* cam = &grid_.scene.mainCamera;
    if (leftMarginCanvas_ <= 0) return 0;
    const Vec2 a = cam->screenToWorld(RenderSystem::canvasToScreen({0, 0}));
    const Vec2 b = cam->screenToWorld(RenderSystem::canvasToScreen({leftMarginCanvas_, 0}));
    return std::fabs(b.x - a.x);
}

Rect GridCamera::visibleWorldRect() const {
    const Camera* cam = &grid_.scene.mainCamera;
    const Rect top = uiWorldRect(&grid_.scene.topButtonsUI);
    const Rect bottom = uiWorldRect(&grid_.scene.bottomRectUI);
    const Vec2 lo = cam->screenToWorld(RenderSystem::canvasToScreen({leftMarginCanvas_, 0}));
    const Vec2 hi = cam->screenToWorld({static_cast<float>(RenderSystem::screenWidth()), 0});
    const float x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x);
    const float y0 = bottom.yMax();
    const float y1 = top.yMin() - headerHeight_;
    return {x0, y0, x1 - x0, std::max(0.f, y1 - y0)};
}

Vec3 GridCamera::getCameraClampedPosition(Vec3 p) const {
    // The upper bound is raised to the lower one when the grid is smaller than the view, since
    // std::clamp needs ordered bounds; the camera is then pinned to cameraBL on that axis.
    return {std::clamp(p.x, cameraBL.x, std::max(cameraBL.x, cameraTR.x)),
            std::clamp(p.y, cameraBL.y, std::max(cameraBL.y, cameraTR.y)), p.z};
}

void GridCamera::fixCameraPosition() {
    Node& cam = grid_.scene.mcTransform;
    cam.setWorldPosition(getCameraClampedPosition(cam.worldPosition()));
}

bool GridCamera::isCameraInBounds(Vec3 p) const {
    const Vec3 c = getCameraClampedPosition(p);
    const float dx = p.x - c.x, dy = p.y - c.y;
    return dx * dx + dy * dy < 0.01f;
}

void GridCamera::moveCameraToIndicatorPosition() {
    Node& cam = grid_.scene.mcTransform;
    Vec3 p = cam.worldPosition();
    p.x = grid_.scene.iTransform.worldPosition().x;
    cam.setWorldPosition(p);
}

bool GridCamera::gridWindowPx(float& top, float& bottom) const {
    // The bars stay put on the screen; once per frame is enough.
    if (windowFrame_ != Time::frameCount()) {
        windowFrame_ = Time::frameCount();
        const Rect t = grid_.scene.topRectUI.worldRect(), b = grid_.scene.bottomRectUI.worldRect();
        windowTop_ = RenderSystem::canvasToScreen({0, t.yMin()}).y;
        windowBottom_ = RenderSystem::canvasToScreen({0, b.yMax()}).y;
    }
    top = windowTop_;
    bottom = windowBottom_;
    return bottom > top;
}

}  // namespace orlenti::Vesmira::comp::TrackList
