/*
 * Publishes the editor component through a static pointer and ties its node's touch selection to
 * the camera. Selecting the view kills a running camera move, so the finger takes over at once;
 * deselecting has the grid settle the camera and seek. The handler ids taken in onEnable are what
 * onDisable needs to remove the handlers again.
 */
#include "editor/TrackListEditorMB.h"

#include "editor/TrackList.h"
#include "persistence/CompositionPersistor.h"
#include "platform/input/Selectable.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

namespace vz::comp {

TrackListEditorMB* TrackListEditorMB::I = nullptr;

void TrackListEditorMB::awake() {
    I = this;
    mainCamera = node().getComponent<platform::Camera>();
    cp = node().addComponent<CompositionPersistor>();
}

void TrackListEditorMB::onEnable() {
    cameraSelectable_ = node().getComponent<platform::Selectable>();
    if (!cameraSelectable_) return;
    selectId_ = cameraSelectable_->onSelect.add([this](platform::Finger&) { selectCameraHandler(); });
    deselectId_ = cameraSelectable_->onDeselect.add([this] { deselectCameraHandler(); });
}

void TrackListEditorMB::onDisable() {
    if (!cameraSelectable_) return;
    cameraSelectable_->onSelect.remove(selectId_);
    cameraSelectable_->onDeselect.remove(deselectId_);
    cameraSelectable_ = nullptr;
}

void TrackListEditorMB::onDestroy() {
    // A later instance may have claimed the pointer in its own awake, so it is cleared only while
    // it still names this one.
    if (I == this) I = nullptr;
}

void TrackListEditorMB::stopCameraMoving() {
    cameraTweener.kill();
    cameraTweener = {};
}

void TrackListEditorMB::selectCameraHandler() { stopCameraMoving(); }

void TrackListEditorMB::deselectCameraHandler() {
    using orlenti::Vesmira::comp::TrackList::TrackList;
    // While a move is playing the camera has not arrived yet, so no correction or seek is made
    // from its passing position.
    if (!cameraIsMoving() && TrackList::I) TrackList::I->fixCameraPositionAndSeek();
}

}  // namespace vz::comp
