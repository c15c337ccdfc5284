#pragma once
// The export with a choice of quality: the name and two toggles, default and high quality, that
// exclude each other. Confirm runs the stored action with the typed text and the state of
// `highQualityToggle`, then hides the dialog. Sits on the popup "ExportSettingsDialog".
// A third toggle, "Stems", asks for each track's file besides the mix: they are mixed the quick
// way, so it goes with the default quality (switching it on switches high quality off, and high
// quality switches it off); confirmed with it on, the stems action runs instead.
// Main thread only.
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class TextInputField;
class Toggle;
class UIPopup;
}  // namespace vz::platform

namespace vz {

class ExportSettingsDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "ExportSettingsDialog";

    platform::UIPopup* uiPopup = nullptr;
    platform::TextInputField* inputFieldFileName = nullptr;
    platform::Toggle* defaultQualityToggle = nullptr;
    platform::Toggle* highQualityToggle = nullptr;
    platform::Toggle* stemsToggle = nullptr;
    platform::Button* confirmButton = nullptr;
    platform::Button* cancelButton = nullptr;

    void configure(std::function<void(const std::string&, bool)> saveAction, const std::string& currentName);
    // What confirm runs with the typed text while the stems toggle is on.
    void configureStems(std::function<void(const std::string&)> saveStemsAction) {
        _saveStemsAction = std::move(saveStemsAction);
    }
    void saveAs();
    void cancel();
    // Switches the default quality on (done each time the dialog is shown).
    void show();
    void hide();
    bool isShown() const;

    void awake() override;
    void onEnable() override;

private:
    std::function<void(const std::string&, bool)> _saveAction;
    std::function<void(const std::string&)> _saveStemsAction;
};

}  // namespace vz
