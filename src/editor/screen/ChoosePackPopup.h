#pragma once
// A popup listing every pack of the catalogue as a card, in catalogue order.
// Main thread only.
#include <functional>
#include <vector>

#include "platform/scene/Component.h"

namespace vz::platform {
class Node;
class ScrollRect;
class UIPopup;
}  // namespace vz::platform
namespace orlenti::Vesmira::comp {
class PackInfoWidget;
}
namespace vz::so {
class PackBox;
}

namespace vz {

class ChoosePackPopup : public platform::Component {
public:
    static constexpr const char* kClassName = "ChoosePackPopup";
    using CardFactory = std::function<orlenti::Vesmira::comp::PackInfoWidget*(platform::Node* parent)>;

    platform::UIPopup* uiPopup = nullptr;
    std::vector<orlenti::Vesmira::comp::PackInfoWidget*> packInfoWidgets;
    platform::Node* container = nullptr;
    CardFactory cardTemplate;
    // Cards are laid out in one row this far apart (0: where the template puts them), in this
    // scroll area's content (optional).
    float cardSpacing = 0;
    platform::ScrollRect* scroll = nullptr;
    // The catalogue; null: the editor screen's.
    so::PackBox* packBox = nullptr;

    // Every card inert, and the popup hidden.
    void turnInteractiveOff();

    void awake() override;
    void start() override;

private:
    so::PackBox* box() const;
};

}  // namespace vz
