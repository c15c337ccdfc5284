#include "editor/screen/TrackListEditorMB.h"

#include "appcore/AppSignals.h"
#include "editor/camera/ScrollUpButton.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/EditorPaletteHost.h"
#include "editor/tiles/OneShotPlayingIndicator.h"
#include "packs/PackBox.h"
#include "persistence/CompositionPersistor.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

namespace vz::comp {

using namespace platform;
using orlenti::Vesmira::comp::TrackList::OneShotPlayingIndicator;
using GridList = orlenti::Vesmira::comp::TrackList::TrackList;

TrackListEditorMB* TrackListEditorMB::I = nullptr;

TrackListEditorMB::TrackListEditorMB() = default;
TrackListEditorMB::~TrackListEditorMB() = default;

void TrackListEditorMB::awake() {
    I = this;
    EditorPaletteHost::install();  // the palette's lists reach the editor through it
    mainCamera = node().getComponent<Camera>();
    if (!cp) cp = node().addComponent<CompositionPersistor>();
}

void TrackListEditorMB::start() {
    if (choosePackWhenStarted) startRoutine(startRoutine_());
}

Routine TrackListEditorMB::startRoutine_() {
    co_await NextFrame{};
    choosePack(false);
}

void TrackListEditorMB::onEnable() {
    cameraSelectable_ = node().getComponent<Selectable>();
    if (cameraSelectable_) {
        selectId_ = cameraSelectable_->onSelect.add([this](Finger&) { selectCameraHandler(); });
        deselectId_ = cameraSelectable_->onDeselect.add([this] { deselectCameraHandler(); });
    }
    auto bind = [](TwoStateButtonMB* b, HandlerId& id, std::function<void()> fn) {
        if (b && b->selfButton) id = b->selfButton->onClick.add(std::move(fn));
    };
    bind(packSelectorButton, packTabId_, [this] { selectPackSelector(); });
    bind(myTracksButton, myTracksTabId_, [this] { selectMyTracks(); });
    bind(moreButton, moreTabId_, [this] { selectMore(); });
    if (scrollUpButton && scrollUpButton->button)
        scrollUpId_ = scrollUpButton->button->onClick.add([this] { ScrollUp(); });
    selectPackId_ = Signals::get<SelectPack>().add([this](so::PackInfo* p) { onSelectPackHandler(p); });
    swipeId_ = Input::onFingerSwipe().add(
        [this](Finger& f, SwipeDirection d) { swipes_.onSwipe(f, static_cast<int>(d)); });
}

void TrackListEditorMB::onDisable() {
    if (cameraSelectable_) {
        cameraSelectable_->onSelect.remove(selectId_);
        cameraSelectable_->onDeselect.remove(deselectId_);
        cameraSelectable_ = nullptr;
    }
    auto unbind = [](TwoStateButtonMB* b, HandlerId id) {
        if (b && b->selfButton) b->selfButton->onClick.remove(id);
    };
    unbind(packSelectorButton, packTabId_);
    unbind(myTracksButton, myTracksTabId_);
    unbind(moreButton, moreTabId_);
    if (scrollUpButton && scrollUpButton->button) scrollUpButton->button->onClick.remove(scrollUpId_);
    Signals::get<SelectPack>().remove(selectPackId_);
    Input::onFingerSwipe().remove(swipeId_);
}

void TrackListEditorMB::onDestroy() {
    stopCameraMoving();
    if (I == this) I = nullptr;
}

void TrackListEditorMB::setPackBox(std::unique_ptr<so::PackBox> box) { choice_.setPackBox(std::move(box)); }

GridList* TrackListEditorMB::grid() const { return trackList ? trackList : GridList::I; }

OneShotPlayingIndicator* TrackListEditorMB::oneShot() const {
    return dynamic_cast<OneShotPlayingIndicator*>(oneShotPlayingIndicator);
}

}  // namespace vz::comp
