#pragma once
// Asks for a track's name: the export proposes one, My tracks renames with it. Confirm runs the
// stored action with the typed text and hides the dialog; cancel only hides it. While an export
// asks, a third button leads to the choice of quality. Sits on the popup "TrackNameInputDialog".
// Main thread only.
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class Node;
class TextInputField;
class UIPopup;
class UIText;
}  // namespace vz::platform

namespace vz {

class TrackNameInputDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "TrackNameInputDialog";

    platform::UIPopup* uiPopup = nullptr;
    platform::TextInputField* inputFieldFileName = nullptr;
    platform::Button* confirmButton = nullptr;
    platform::Button* cancelButton = nullptr;
    platform::Button* qualityButton = nullptr;  // optional
    platform::UIText* titleText = nullptr;      // optional
    platform::UIText* confirmText = nullptr;    // optional

    // Stores the action and puts `currentName` in the field; forgets a quality action.
    void configure(std::function<void(const std::string&)> saveAction, const std::string& currentName);
    // The title and the confirm button's text: an export and a rename ask differently.
    void setTexts(const std::string& title, const std::string& confirm);
    // The quality button's action (the button shows only while one is set).
    void setQualityAction(std::function<void(const std::string& typedName)> action);
    void saveAs();
    void cancel();
    void chooseQuality();
    void show();
    void hide();
    bool isShown() const;

    void awake() override;
    void onEnable() override;

private:
    std::function<void(const std::string&)> _saveAction;
    std::function<void(const std::string&)> qualityAction_;
};

}  // namespace vz
