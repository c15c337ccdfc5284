#pragma once
// Builds the download dialog's popup: a card with the pack's cover, a progress bar and Cancel.
namespace vz::platform {
class Node;
}

namespace vz::scenes {

class DownloadPackDialogView {
public:
    // Adds the popup "DownloadPackDialog" under `popups`; returns its root node.
    static platform::Node* build(platform::Node* popups);
};

}  // namespace vz::scenes
