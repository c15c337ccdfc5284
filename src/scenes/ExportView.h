#pragma once
// The export's scene objects: the exporter on the editor's camera node, the mixer-output
// recorder on the root (the object that hears the final mix; the application root holds it as
// `oar`), the export dialogs, the export button's wiring and the dump's "export" section.
namespace vz::platform {
class Button;
class Node;
}  // namespace vz::platform

namespace vz::scenes {

class ExportView {
public:
    static void build(platform::Node* root, platform::Node* editorNode, platform::Node* popups,
                      platform::Button* exportButton);
};

}  // namespace vz::scenes
