#pragma once
// The tutorial's scene: its component on the root, the first tutorial dialog with its animation,
// the task popup "SecondTutorialDialog" and the editor's task button; the dump's `tutorial`.
namespace vz::platform {
class Node;
}
namespace vz::comp {
class TrackListEditorMB;
}
namespace vz::wdgt {
class PackSelector;
}

namespace vz {
class Tutorial;
}

namespace vz::scenes {

class TutorialView {
public:
    // `editorView` is the editor screen's view (the task button goes on it).
    static Tutorial* build(platform::Node* root, platform::Node* editorView, platform::Node* popups,
                           comp::TrackListEditorMB* editor, wdgt::PackSelector* packSelector);
    static void installSections();
};

}  // namespace vz::scenes
