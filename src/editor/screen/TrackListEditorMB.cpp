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
    choice_.choosePack(false);
}

void TrackListEditorMB::onEnable() {
    cameraSelectable_ = node().getComponent<Selectable>();
    if (cameraSelectable_) {
        whileEnabled(cameraSelectable_->onSelect.connect([this](Finger&) { swipes_.selectCameraHandler(); }));
        whileEnabled(cameraSelectable_->onDeselect.connect([this] { swipes_.deselectCameraHandler(); }));
    }
    auto bind = [this](TwoStateButtonMB* b, std::function<void()> fn) {
        if (b && b->selfButton) whileEnabled(b->selfButton->onClick.connect(std::move(fn)));
    };
    bind(tabs_.packSelectorButton, [this] { tabs_.selectPackSelector(); });
    bind(tabs_.myTracksButton, [this] { tabs_.selectMyTracks(); });
    bind(tabs_.moreButton, [this] { tabs_.selectMore(); });
    if (swipes_.scrollUpButton && swipes_.scrollUpButton->button)
        whileEnabled(swipes_.scrollUpButton->button->onClick.connect([this] { swipes_.ScrollUp(); }));
    whileEnabled(
        Signals::get<SelectPack>().connect([this](so::PackInfo* p) { choice_.onSelectPackHandler(p); }));
    whileEnabled(Input::onFingerSwipe().connect(
        [this](Finger& f, SwipeDirection d) { swipes_.onSwipe(f, static_cast<int>(d)); }));
}

void TrackListEditorMB::onDisable() { cameraSelectable_ = nullptr; }

void TrackListEditorMB::onDestroy() {
    swipes_.stopCameraMoving();
    if (I == this) I = nullptr;
}

GridList* TrackListEditorMB::grid() const { return trackList; }

// Null when no player is wired or when it is of another kind, so callers check the result.
OneShotPlayingIndicator* TrackListEditorMB::oneShot() const {
    return dynamic_cast<OneShotPlayingIndicator*>(oneShotPlayingIndicator);
}

}  // namespace vz::comp
