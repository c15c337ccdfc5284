#pragma once
// Builds the popup that says why a pack did not open (other than a missing connection).
namespace vz::platform {
class Node;
}

namespace vz::scenes {

class PackFailedDialogView {
public:
    // Adds the popup "PackFailedDialog" under `popups`; returns its root node.
    static platform::Node* build(platform::Node* popups);
};

}  // namespace vz::scenes
