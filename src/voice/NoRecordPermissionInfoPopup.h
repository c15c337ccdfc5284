#pragma once
// Shown when a recording cannot start: the microphone may not be used, or there is none. The
// scene gives both texts; `setNoMicrophone` picks the one shown. Sits on the node of the popup
// registered as "NoRecordPermissionInfoPopup". Main thread only.
#include <string>

#include "platform/scene/Component.h"

namespace vz::platform {
class UIPopup;
class UIText;
}  // namespace vz::platform

namespace vz {

class NoRecordPermissionInfoPopup : public platform::Component {
public:
    static constexpr const char* kClassName = "NoRecordPermissionInfoPopup";

    platform::UIPopup* uiPopup = nullptr;
    platform::UIText* infoText = nullptr;
    std::string noPermissionText;
    std::string noMicrophoneText;

    // Which reason the text gives.
    void setNoMicrophone(bool none);
    bool showsNoMicrophone() const { return noMicrophone_; }

private:
    bool noMicrophone_ = false;
};

}  // namespace vz
