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

namespace vz::scenes {

class ExportView {
public:
    // `trackMenu`: My tracks' row menu, whose rename opens the track name dialog.
    static void build(platform::Node* root, platform::Node* editorNode, platform::Node* popups,
                      platform::Button* exportButton, wdgt::TrackPopupDialog* trackMenu = nullptr);
};

}  // namespace vz::scenes
