#pragma once
// Tells the user why an export made no track (the disk refused the file, the encoder failed, the
// record could not be stored). Sits on the popup "ExportFailedDialog". Main thread only.
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class UIPopup;
class UIText;
}  // namespace vz::platform

namespace vz {

class ExportFailedDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "ExportFailedDialog";

    platform::UIPopup* uiPopup = nullptr;
    platform::UIText* textLabel = nullptr;
    platform::UIText* titleLabel = nullptr;
    // The title shown with a message that names no failure.
    std::string defaultTitle;
    platform::Button* closeButton = nullptr;

    void showMessage(const std::string& text);
    // A message under its own title (a refusal rather than a failure).
    void showMessage(const std::string& title, const std::string& text);
    const std::string& message() const { return message_; }
    void hide();
    bool isShown() const;

    void awake() override;
    void onEnable() override;

private:
    std::string message_;
};

}  // namespace vz
