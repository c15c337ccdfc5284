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
        whileEnabled(cameraSelectable_->onSelect.connect([this](Finger&) { selectCameraHandler(); }));
        whileEnabled(cameraSelectable_->onDeselect.connect([this] { deselectCameraHandler(); }));
    }
    auto bind = [this](TwoStateButtonMB* b, std::function<void()> fn) {
        if (b && b->selfButton) whileEnabled(b->selfButton->onClick.connect(std::move(fn)));
    };
    bind(packSelectorButton, [this] { selectPackSelector(); });
    bind(myTracksButton, [this] { selectMyTracks(); });
    bind(moreButton, [this] { selectMore(); });
    if (scrollUpButton && scrollUpButton->button)
        whileEnabled(scrollUpButton->button->onClick.connect([this] { ScrollUp(); }));
    whileEnabled(Signals::get<SelectPack>().connect([this](so::PackInfo* p) { onSelectPackHandler(p); }));
    whileEnabled(Input::onFingerSwipe().connect(
        [this](Finger& f, SwipeDirection d) { swipes_.onSwipe(f, static_cast<int>(d)); }));
}

void TrackListEditorMB::onDisable() { cameraSelectable_ = nullptr; }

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
