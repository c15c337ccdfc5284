#pragma once
// Builds the grid editor: the grid world through the grid's own builder on the app's camera, the
// editor view (top bar, palette of groups and patterns, transport), the curtain over the grid,
// the scroll-up button, the one-shot preview, and the editor screen's wiring to all of them.
namespace vz::platform {
class Button;
class Node;
class UIPopup;
}  // namespace vz::platform
namespace vz::comp {
class EditHistoryMB;
class TrackListEditorMB;
}  // namespace vz::comp
namespace vz {
class GroupsTVController;
class PatternsTVController;
}  // namespace vz

namespace vz::scenes {

struct EditorRefs {
    comp::TrackListEditorMB* editor = nullptr;
    platform::UIPopup* tracklistEditorView = nullptr;
    platform::UIPopup* curtainView = nullptr;
    GroupsTVController* groups = nullptr;
    PatternsTVController* patterns = nullptr;
    platform::Button* exportButton = nullptr;  // wired by the export's view
    platform::Button* micButton = nullptr;     // wired by the voice recording's view
    comp::EditHistoryMB* history = nullptr;    // undo, redo and their toast
};

class EditorView {
public:
    // `curtainParent` holds the curtain (under the editor view); `popups` the grid's popups.
    static EditorRefs build(platform::Node* camera, platform::Node* world, platform::Node* canvas,
                            platform::Node* views, platform::Node* popups);
};

}  // namespace vz::scenes
