#pragma once
// Shown after a successful export, naming the track as the user typed it with its file's name
// under it: its share button takes the user to My tracks, where the new track is highlighted,
// and shares that track's file. Closing it otherwise does nothing. Main thread only.
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class Label;
class UIPopup;
}  // namespace vz::platform

namespace vz {

class ShareNowProposalDialog : public platform::Component {
public:
    platform::UIPopup* uiPopup = nullptr;  // null: the popup on this node
    platform::Button* shareButton = nullptr;
    platform::Label* displayNameText = nullptr;  // the name the user typed
    platform::Label* fileNameText = nullptr;     // the exported file's name

    // Shows the dialog of the scene (if any) for the track just exported.
    static void showFor(const std::string& displayName, const std::string& fileName);
    const std::string& fileName() const { return fileName_; }

    void shareNow();

    void awake() override;
    void onEnable() override;

private:
    std::string fileName_;
};

}  // namespace vz
