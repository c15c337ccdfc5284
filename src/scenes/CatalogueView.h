#pragma once
// Builds the tabbed main view: the pack catalogue page (genre rows of pack cards, the last-pack
// button, drifting cover strips), the My tracks and More pages, and the footer of three tabs.
namespace vz::platform {
class Node;
class UIPopup;
}  // namespace vz::platform
namespace vz::so {
class PackBox;
}
namespace vz::wdgt {
class PackSelector;
}
namespace vz {
class LastPackButton;
class PackGenresController;
}  // namespace vz
namespace orlenti::Vesmira::comp {
class PackInfoWidget;
}
#include "editor/screen/TwoStateButtonMB.h"

namespace vz::scenes {

struct CatalogueRefs {
    platform::UIPopup* mainView = nullptr;
    platform::UIPopup* packSelectorView = nullptr;
    platform::UIPopup* myTracksView = nullptr;
    platform::UIPopup* moreView = nullptr;
    wdgt::PackSelector* packSelector = nullptr;
    PackGenresController* genres = nullptr;
    LastPackButton* lastPackButton = nullptr;
    platform::Node* lastPackGO = nullptr;
    comp::TwoStateButtonMB* packTab = nullptr;
    comp::TwoStateButtonMB* myTracksTab = nullptr;
    comp::TwoStateButtonMB* moreTab = nullptr;
};

class CatalogueView {
public:
    static CatalogueRefs build(platform::Node* views, so::PackBox* box);
    // A pack card `width` wide (its cover square), under `parent`.
    static orlenti::Vesmira::comp::PackInfoWidget* makeCard(platform::Node* parent, float width);
};

}  // namespace vz::scenes
