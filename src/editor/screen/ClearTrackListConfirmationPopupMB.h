#pragma once
// The confirmation of the clear-all button: confirming clears the grid and the stored
// composition, cancelling changes nothing; both hide the popup.
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class UIPopup;
}  // namespace vz::platform

class ClearTrackListConfirmationPopupMB : public vz::platform::Component {
public:
    vz::platform::Button* confirmButton = nullptr;
    vz::platform::Button* cancelButton = nullptr;

    void confirmClearAll();
    void closePopup();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    vz::platform::UIPopup* popup_ = nullptr;
    vz::platform::HandlerId confirmId_ = 0, cancelId_ = 0;
};
