#pragma once
// The popup that tells why a pack did not open when the reason is not a missing connection
// (that one is "NoInternetDialog"): damaged on the server, no room on the device, and so on.
// It sits on the node of the popup registered as "PackFailedDialog". Main thread only.
#include <string>

#include "platform/scene/Component.h"

namespace vz::platform {
class UIText;
class UIPopup;
}  // namespace vz::platform

namespace vz {

class PackFailedDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "PackFailedDialog";

    platform::UIText* messageText = nullptr;
    platform::UIPopup* uiPopup = nullptr;

    // Shows the popup with `message`.
    void show(const std::string& message);
    void hide();
    bool isShown() const;
    const std::string& message() const { return message_; }

    void awake() override;

private:
    std::string message_;
};

}  // namespace vz
