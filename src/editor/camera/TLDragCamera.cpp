#include "editor/camera/TLDragCamera.h"

#include <algorithm>
#include <cmath>

#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "platform/input/Finger.h"
#include "platform/input/Selectable.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

void TLDragCamera::awake() {
    camera_ = node().getComponent<Camera>();
    selection_ = node().getComponent<Selectable>();
    Use.mode = FingerFilter::Mode::AllFingers;
    Use.ignoreStartedOverGui = true;
    Use.requiredSelectable = selection_;
}

void TLDragCamera::lateUpdate() {
    TrackList* grid = TrackList::I;
    if (!grid || !grid->startupDone()) return;
    Node& cam = node();

    Sensitivity = grid->camera.isCameraInBounds(cam.worldPosition()) ? 1.f : SENSITIVITY_OUTSIDE;

    // World movement of the fingers' screen centre along x only.
    Vec3 d{};
    const auto fingers = Use.getFingers();
    if (fingers.empty()) {
        axis_ = Axis::Undecided;
        travelX_ = travelY_ = 0;
    } else {
        float nowX = 0, lastX = 0, y = 0, nowY = 0;
        for (Finger* f : fingers) {
            nowX += f->screenPosition.x;
            lastX += f->lastScreenPosition.x;
            y += f->lastScreenPosition.y;
            nowY += f->screenPosition.y;
        }
        const float k = 1.f / static_cast<float>(fingers.size());
        travelX_ += std::fabs(nowX - lastX) * k;
        travelY_ += std::fabs(nowY - y) * k;
        if (axis_ == Axis::Undecided && std::max(travelX_, travelY_) >= AXIS_SLOP_PX)
            axis_ = travelX_ > travelY_ ? Axis::Sideways : Axis::UpDown;
        if (axis_ == Axis::Sideways) {
            d = ScreenDepth.convertDelta({lastX * k, y * k}, {nowX * k, y * k}, camera_);
            d.y = d.z = 0;
        }
    }
    // A drag up or down (or one not yet decided) neither moves the view sideways nor scrubs.
    const bool scrubbing = axis_ == Axis::Sideways;

    Vec3 step = d * -Sensitivity;
    if (Dampening >= 0) {
        remainingDelta = remainingDelta + step;
        const float f = 1 - std::exp(-Dampening * Time::deltaTime());
        step = remainingDelta * f;
        remainingDelta = remainingDelta - step;
    }
    if (step.x != 0) cam.setWorldPosition(cam.worldPosition() + step);

    Node* marker = this->marker(*grid);
    if (!marker) return;
    const float camX = cam.worldPosition().x;
    if (selection_ && selection_->isSelected() && scrubbing) {
        Vec3 m = marker->worldPosition();
        if (!grid->camera.isCameraInBounds(cam.worldPosition())) {
            // Past the limits the marker runs ahead towards the grid's edge.
            if (m.x > grid->playPosition.initialIndicatorPos.x && m.x < grid->gridTR_pos.x) m.x -= 2 * d.x;
        } else if (m.x < camX - 0.1f && m.x < 1.38f * grid->camera.cameraBL.x) {
            // Near the start, where the view cannot go further left, the marker moves three times
            // as fast as the content so that it can reach and leave column 0.
            m.x -= 3 * d.x;
        } else {
            m.x = camX;
        }
        marker->setWorldPosition(grid->playPosition.getIndicatorClampedPosition(m));
        grid->playPosition.recalculateTimeFromIndicatorPosition();
    } else if (auto* editor = vz::comp::TrackListEditorMB::I;
               editor && editor->swipes().cameraIsMovingSideways()) {
        // A side swipe glides on and the play position with it; a swipe up or down (the view's x
        // stays) leaves the play position alone, also where it is not the screen's middle.
        Vec3 m = marker->worldPosition();
        m.x = camX;
        marker->setWorldPosition(m);
        grid->playPosition.recalculateTimeFromIndicatorPosition();
    }
}

Node* TLDragCamera::marker(TrackList& grid) const {
    return indicatorTransform ? indicatorTransform : &grid.scene.iTransform;
}

void TLDragCamera::dragTo(TrackList& grid, float worldX) {
    if (!grid.startupDone() || !selection_ || !selection_->isSelected()) return;
    Node& cam = node();
    const Vec3 c = cam.worldPosition();
    cam.setWorldPosition(grid.camera.getCameraClampedPosition({worldX, c.y, c.z}));
    Node* m = marker(grid);
    if (!m) return;
    const Vec3 p = m->worldPosition();
    m->setWorldPosition(grid.playPosition.getIndicatorClampedPosition({worldX, p.y, p.z}));
    grid.playPosition.recalculateTimeFromIndicatorPosition();
}

}  // namespace orlenti::Vesmira::comp::TrackList
