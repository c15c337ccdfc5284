#pragma once
// Proposes the newer app version the server names: "Later" closes it, "Update" closes it and
// opens the store page. Each showing counts towards the proposals' limit. Main thread only.
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class UIPopup;
}  // namespace vz::platform

namespace vz {

class UpdateProposalDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "UpdateProposalDialog";

    platform::UIPopup* uiPopup = nullptr;  // null: the popup on this node
    platform::Button* laterButton = nullptr;
    platform::Button* updateButton = nullptr;
    // The app's store page (from its configuration).
    std::function<std::string()> storeUrl;

    void awake() override;
    void onEnable() override;
};

}  // namespace vz
