#pragma once
// The My tracks page: the list of exported tracks with its rows, the empty state, the row menu
// and the share proposal shown after an export; and the dump's `mytracks` section.
namespace vz::platform {
class Node;
}
namespace vz::comp {
class TrackListEditorMB;
}
namespace vz::wdgt {
class MyTracksView;
}

namespace vz::scenes {

class MyTracksPage {
public:
    // `page` is the view's node, `popups` the layer the dialogs go on.
    static wdgt::MyTracksView* build(platform::Node* page, platform::Node* popups,
                                     comp::TrackListEditorMB* editor);
    static void installSections();
};

}  // namespace vz::scenes
