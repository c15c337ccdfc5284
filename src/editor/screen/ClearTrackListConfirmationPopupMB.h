#pragma once
// The confirmation of the clear-all button: confirming clears the grid and the stored
// composition (one step the undo brings back), cancelling changes nothing; both hide the popup.
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class UIPopup;
}  // namespace vz::platform
namespace vz::comp {
class CompositionPersistor;
}

class ClearTrackListConfirmationPopupMB : public vz::platform::Component {
public:
    // What the text under the question says.
    static constexpr const char* UNDO_TEXT = "You can undo this.";

    explicit ClearTrackListConfirmationPopupMB(vz::comp::CompositionPersistor& persistor) : cp_(persistor) {}

    vz::platform::Button* confirmButton = nullptr;
    vz::platform::Button* cancelButton = nullptr;

    void confirmClearAll();
    void closePopup();

    void awake() override;
    void onEnable() override;

private:
    vz::comp::CompositionPersistor& cp_;
    vz::platform::UIPopup* popup_ = nullptr;
};
