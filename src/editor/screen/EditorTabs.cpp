#include "editor/screen/EditorTabs.h"

#include "appcore/AppRoot.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/screen/TwoStateButtonMB.h"
#include "editor/tiles/OneShotPlayingIndicator.h"
#include "packs/PackSelector.h"
#include "platform/scene/Node.h"
#include "platform/ui/UIPopup.h"

namespace vz::comp {

using namespace platform;
using GridList = orlenti::Vesmira::comp::TrackList::TrackList;

namespace {
void showView(UIPopup* v, bool instant) {
    if (v) v->show(instant);
}
void hideView(UIPopup* v, bool instant) {
    if (v) v->hide(instant);
}
}  // namespace

void EditorTabs::showTracklistEditorView() {
    hideView(packSelectorView, true);
    hideView(mainView, true);
    showView(tracklistEditorView, true);
    if (AppRoot::I) AppRoot::I->showMainView();
    if (GridList* g = editor_.grid()) {
        g->headers.createColumnHeaders();
        g->headers.showColumnHeaders(true);
    }
    hideView(curtainView, false);
}

void EditorTabs::showPackSelectorView() {
    showView(curtainView, false);
    if (GridList* g = editor_.grid()) {
        // A finger still dragging a tile would drop it on a grid no longer seen.
        g->putBackDraggedTiles();
        g->headers.showColumnHeaders(false);
    }
    hideView(tracklistEditorView, true);
    showView(mainView, false);
}

void EditorTabs::selectPackSelector() {
    if (auto* o = editor_.oneShot()) o->stop();
    selectButton(packSelectorButton);
    showView(packSelectorView, false);
    hideView(moreView, false);
    hideView(myTracksView, false);
    if (wdgt::PackSelector::I) wdgt::PackSelector::I->turnInteractiveOn();
    if (lastUsedPackInfoGO) lastUsedPackInfoGO->setActive(true);
}

void EditorTabs::selectMyTracks() {
    if (lastUsedPackInfoGO) lastUsedPackInfoGO->setActive(false);
    selectButton(myTracksButton);
    showView(myTracksView, false);
    hideView(packSelectorView, false);
    hideView(moreView, false);
}

void EditorTabs::selectMore() {
    if (lastUsedPackInfoGO) lastUsedPackInfoGO->setActive(false);
    selectButton(moreButton);
    showView(moreView, false);
    hideView(packSelectorView, false);
    hideView(myTracksView, false);
}

// A null button, or one that is not in footerButtons, leaves the whole footer off.
void EditorTabs::selectButton(TwoStateButtonMB* button) {
    for (TwoStateButtonMB* b : footerButtons) {
        if (!b) continue;
        if (b == button)
            b->setOn();
        else
            b->setOff();
    }
}

void EditorTabs::forceToMyTracksView() { editor_.startRoutine(forceToMyTracksRoutine()); }

Routine EditorTabs::forceToMyTracksRoutine() {
    editor_.packChoice().choosePack(false);
    co_await NextFrame{};
    if (showNewestTrackAccent) showNewestTrackAccent();
    selectMyTracks();
}

}  // namespace vz::comp
