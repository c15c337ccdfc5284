#pragma once
// Builds the popup "ChoosePackPopup": every pack of the catalogue as a card in one scrolling row.
namespace vz::platform {
class Node;
}

namespace vz::scenes {

class ChoosePackPopupView {
public:
    static platform::Node* build(platform::Node* popups);
};

}  // namespace vz::scenes
