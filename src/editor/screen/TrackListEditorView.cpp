#include "editor/screen/TrackListEditorView.h"

#include "editor/screen/TrackListEditorMB.h"
#include "shell/App.h"

namespace vz::comp {

void TrackListEditorView::onEnable() {
    if (App::I) App::I->setCurtainsColors(topCurtainColor, bottomCurtainColor);
    if (TrackListEditorMB::I && setDirectorLoop) setDirectorLoop(false);
}

}  // namespace vz::comp
