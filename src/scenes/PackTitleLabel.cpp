#include "scenes/PackTitleLabel.h"

#include "editor/screen/TrackListEditorMB.h"
#include "palette/PackInfo.h"
#include "platform/render/UIText.h"

namespace vz::scenes {

void PackTitleLabel::update() {
    if (!label) return;
    const auto* e = comp::TrackListEditorMB::I;
    const auto* p = e ? e->packChoice().currentPackInfo() : nullptr;
    if (p && label->text != p->title) label->text = p->title;
}

}  // namespace vz::scenes
