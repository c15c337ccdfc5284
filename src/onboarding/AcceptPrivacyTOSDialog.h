#pragma once
// The terms dialog shown at start-up where consent rules apply.
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class UIPopup;
}  // namespace vz::platform

namespace vz {

class AcceptPrivacyTOSDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "AcceptPrivacyTOSDialog";
    // False once "TOS_ACCEPTED" is stored; otherwise whether consent rules apply to this user.
    static bool mustAccept();

    platform::UIPopup* uiPopup = nullptr;  // null: the popup on this node
    platform::Button* acceptButton = nullptr;

    void awake() override;
    void onEnable() override;
};

}  // namespace vz
