#include "editor/screen/ViewSwipes.h"

#include <algorithm>

#include "appcore/AnalyticsManager.h"
#include "appcore/BusyLocker.h"
#include "editor/camera/ScrollUpButton.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UIPopup.h"

namespace vz::comp {

using namespace platform;
using GridList = orlenti::Vesmira::comp::TrackList::TrackList;

void ViewSwipes::onSwipe(Finger& f, int direction) {
    if (f.startedOverGui || BusyLocker::isBusy()) return;
    // A quick drag that carried a tile (a copy needs no hold) is no swipe of the view.
    if (editor_.grid() && editor_.grid()->dragging.isDraggingWith(f)) return;
    UIPopup* editorView = editor_.tabs().tracklistEditorView;
    if (!editorView || !editorView->isVisible()) return;
    switch (static_cast<SwipeDirection>(direction)) {
        case SwipeDirection::Up:
            SwipeUp();
            break;
        case SwipeDirection::Down:
            SwipeDown();
            break;
        case SwipeDirection::Left:
            SwipeLeft();
            break;
        case SwipeDirection::Right:
            SwipeRight();
            break;
        default:
            break;
    }
}

Tween ViewSwipes::moveCamera(bool horizontal, float to, float seconds, Ease ease, bool completes) {
    sideways_ = horizontal;
    NodeRef ref(&editor_.node());
    Tween t = Tweens::to<float>(
                  [ref, horizontal] {
                      if (!ref) return 0.f;
                      const Vec3 p = ref->worldPosition();
                      return horizontal ? p.x : p.y;
                  },
                  [ref, horizontal](float v) {
                      if (!ref) return;
                      Vec3 p = ref->worldPosition();
                      (horizontal ? p.x : p.y) = v;
                      ref->setWorldPosition(p);
                  },
                  to, seconds)
                  .setEase(ease)
                  .setAlive([ref] { return static_cast<bool>(ref); });
    if (completes) t.onComplete([this] { doSeekComplete(); });
    return t;
}

bool ViewSwipes::viewWithinLimits() const {
    const GridList* g = editor_.grid();
    return g && g->camera.isCameraInBounds(editor_.node().worldPosition());
}

void ViewSwipes::SwipeUp() {
    GridList* g = editor_.grid();
    const Camera* cam = editor_.mainCamera;
    if (!g || !cam) return;
    stopCameraMoving();
    const Vec3 p = editor_.node().worldPosition();
    const float y = g->camera.getCameraClampedPosition({p.x, p.y - 1.1f * cam->orthographicSize, p.z}).y;
    cameraTweener = moveCamera(false, y, 0.3f, Easing::defaultEase(), true);
    showScrollUpButton();
    AnalyticsManager::LogSwipeUp();
}

void ViewSwipes::SwipeDown() {
    if (!editor_.grid() || !editor_.mainCamera) return;
    stopCameraMoving();
    hideScrollUpButton();
    cameraTweener = moveCamera(false, getCameraTopY(), 0.3f, Easing::defaultEase(), true);
    AnalyticsManager::LogSwipeDown();
}

void ViewSwipes::ScrollUp() {
    if (!editor_.grid() || !editor_.mainCamera) return;
    stopCameraMoving();
    hideScrollUpButton();
    moveCamera(false, getCameraTopY(), 0.3f, Easing::defaultEase(), false);
    AnalyticsManager::LogScrollUp();
}

void ViewSwipes::SwipeLeft() {
    GridList* g = editor_.grid();
    const Camera* cam = editor_.mainCamera;
    if (!g || !cam || !viewWithinLimits()) return;
    stopCameraMoving();
    const Vec3 p = editor_.node().worldPosition();
    const float x = g->camera.getCameraClampedPosition({p.x + 2 * cam->orthographicSize, p.y, p.z}).x;
    cameraTweener = moveCamera(true, x, 2.f, Ease::OutFlash, true);
}

void ViewSwipes::SwipeRight() {
    GridList* g = editor_.grid();
    const Camera* cam = editor_.mainCamera;
    if (!g || !cam || !viewWithinLimits()) return;
    stopCameraMoving();
    const Vec3 p = editor_.node().worldPosition();
    const float x = g->camera.getCameraClampedPosition({p.x - 2 * cam->orthographicSize, p.y, p.z}).x;
    cameraTweener = moveCamera(true, x, 2.f, Ease::OutFlash, true);
}

void ViewSwipes::scrollUpIfNeed() {
    // The button being shown serves as the sign that the view has been swiped down.
    if (scrollUpButton && scrollUpButton->isShown()) ScrollUp();
}

void ViewSwipes::showScrollUpButton() {
    if (scrollUpButton) scrollUpButton->show();
}

void ViewSwipes::hideScrollUpButton() {
    if (scrollUpButton) scrollUpButton->hide();
}

float ViewSwipes::getCameraTopY() const {
    const GridList* g = editor_.grid();
    const Camera* cam = editor_.mainCamera;
    const float y = editor_.node().worldPosition().y + 1.1f * (cam ? cam->orthographicSize : 0);
    if (!g) return y;
    return std::clamp(y, g->camera.cameraBL.y, std::max(g->camera.cameraBL.y, g->camera.cameraTR.y));
}

void ViewSwipes::stopCameraMoving() {
    cameraTweener.kill();
    cameraTweener = {};
}

void ViewSwipes::doSeekComplete() {
    if (GridList* g = editor_.grid()) g->transport.fixCameraPositionAndSeek();
    cameraTweener = {};
}

void ViewSwipes::selectCameraHandler() { stopCameraMoving(); }

void ViewSwipes::deselectCameraHandler() {
    GridList* g = editor_.grid();
    if (!cameraIsMoving() && g) g->transport.fixCameraPositionAndSeek();
}

}  // namespace vz::comp
