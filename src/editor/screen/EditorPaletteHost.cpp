#include "editor/screen/EditorPaletteHost.h"

#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/OneShotPlayingIndicator.h"

namespace vz::comp {

using GridList = orlenti::Vesmira::comp::TrackList::TrackList;
using orlenti::Vesmira::comp::TrackList::OneShotPlayingIndicator;
using orlenti::Vesmira::comp::TrackList::OneShotPreviewCell;
using orlenti::Vesmira::comp::TrackList::PatternsScroller;

namespace {
// The screen's field has a wider player type, so the cast gives null for a player of another kind,
// and preview calls then do nothing.
OneShotPlayingIndicator* oneShot() {
    auto* editor = TrackListEditorMB::I;
    return editor ? dynamic_cast<OneShotPlayingIndicator*>(editor->oneShotPlayingIndicator) : nullptr;
}
}  // namespace

void EditorPaletteHost::install() {
    static EditorPaletteHost host;
    PaletteHost::I = &host;
}

orlenti::Vesmira::Packs::PatternsPackSO* EditorPaletteHost::currentPack() {
    return TrackListEditorMB::I ? TrackListEditorMB::I->packChoice().currentPack() : nullptr;
}

void EditorPaletteHost::playOneShot(OneShotPreviewCell* cell) {
    if (auto* o = oneShot()) o->Play(cell);
}

void EditorPaletteHost::stopOneShot() {
    if (auto* o = oneShot()) o->stop();
}

void EditorPaletteHost::dragNewTile(const orlenti::Vesmira::Packs::AudioPatternSOPtr& pattern,
                                    const std::string& numberText, const std::string& markText,
                                    platform::Finger& finger) {
    if (auto* grid = GridList::I)
        grid->dragging.CreateNewPatternInTrackList(pattern, numberText, markText, finger);
}

void EditorPaletteHost::forceEnablingPatternsScroller() {
    if (auto* grid = GridList::I) grid->dragging.forceEnablingPatternsScroller();
}

void EditorPaletteHost::attachPatternsScroller(PatternsScroller* scroller) {
    if (GridList::I && !GridList::I->dragging.patternsScroller)
        GridList::I->dragging.patternsScroller = scroller;
}

void EditorPaletteHost::detachPatternsScroller(PatternsScroller* scroller) {
    if (GridList::I && GridList::I->dragging.patternsScroller == scroller)
        GridList::I->dragging.patternsScroller = nullptr;
}

}  // namespace vz::comp
