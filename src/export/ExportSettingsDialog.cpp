#include "export/ExportSettingsDialog.h"

#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextInputField.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void ExportSettingsDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
}

void ExportSettingsDialog::onEnable() {
    if (confirmButton) whileEnabled(confirmButton->onClick.connect([this] { saveAs(); }));
    if (cancelButton) whileEnabled(cancelButton->onClick.connect([this] { cancel(); }));
    // One of the two is always on.
    if (defaultQualityToggle)
        whileEnabled(defaultQualityToggle->onValueChanged.connect([this](bool on) {
            if (highQualityToggle) highQualityToggle->setIsOn(!on, false);
        }));
    if (highQualityToggle)
        whileEnabled(highQualityToggle->onValueChanged.connect([this](bool on) {
            if (defaultQualityToggle) defaultQualityToggle->setIsOn(!on, false);
            if (on && stemsToggle) stemsToggle->setIsOn(false, false);
        }));
    // Stems are mixed offline: they go with the default quality only.
    if (stemsToggle)
        whileEnabled(stemsToggle->onValueChanged.connect([this](bool on) {
            if (!on) return;
            if (defaultQualityToggle) defaultQualityToggle->setIsOn(true, false);
            if (highQualityToggle) highQualityToggle->setIsOn(false, false);
        }));
}

void ExportSettingsDialog::configure(std::function<void(const std::string&, bool)> saveAction,
                                     const std::string& currentName) {
    _saveAction = std::move(saveAction);
    if (inputFieldFileName) inputFieldFileName->setText(currentName);
}

void ExportSettingsDialog::saveAs() {
    if (!isShown()) return;
    const std::string text = inputFieldFileName ? inputFieldFileName->text() : std::string();
    const bool high = highQualityToggle && highQualityToggle->isOn();
    const bool stems = stemsToggle && stemsToggle->isOn() && !high;
    if (inputFieldFileName) inputFieldFileName->deactivate();
    hide();
    if (stems) {
        if (auto action = _saveStemsAction) action(text);
        return;
    }
    if (auto action = _saveAction) action(text, high);
}

void ExportSettingsDialog::cancel() {
    if (inputFieldFileName) inputFieldFileName->deactivate();
    hide();
}

void ExportSettingsDialog::show() {
    if (defaultQualityToggle) defaultQualityToggle->setIsOn(true, false);
    if (highQualityToggle) highQualityToggle->setIsOn(false, false);
    if (stemsToggle) stemsToggle->setIsOn(false, false);
    if (uiPopup) uiPopup->show();
}

void ExportSettingsDialog::hide() {
    if (uiPopup) uiPopup->hide();
}

bool ExportSettingsDialog::isShown() const { return uiPopup && uiPopup->isVisible(); }

}  // namespace vz
