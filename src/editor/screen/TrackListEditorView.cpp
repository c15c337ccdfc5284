/*
 * Applies the two curtain colours and switches looping off on each enable, skipping a step whose
 * target is missing.
 */
#include "editor/screen/TrackListEditorView.h"

#include "appcore/AppRoot.h"
#include "editor/screen/TrackListEditorMB.h"

namespace vz::comp {

void TrackListEditorView::onEnable() {
    if (AppRoot::I) AppRoot::I->setCurtainsColors(topCurtainColor, bottomCurtainColor);
    if (TrackListEditorMB::I && setDirectorLoop) setDirectorLoop(false);
}

}  // namespace vz::comp
