#pragma once
// The export's scene objects: the exporter on the editor's camera node, the mixer-output
// recorder on the root (the object that hears the final mix; the application root holds it as
// `oar`), the export dialogs, the export button's wiring and the dump's "export" section.
namespace vz::platform {
class Button;
class Node;
}  // namespace vz::platform
namespace vz::wdgt {
class TrackPopupDialog;
}
namespace vz::comp {
class TrackListEditorMB;
}

namespace vz::scenes {

class ExportView {
public:
    // The exporter goes on the editor screen's node and exports its grid. `trackMenu`: My
    // tracks' row menu, whose rename opens the track name dialog.
    static void build(platform::Node* root, comp::TrackListEditorMB& editor, platform::Node* popups,
                      platform::Button* exportButton, wdgt::TrackPopupDialog* trackMenu = nullptr);
};

}  // namespace vz::scenes
