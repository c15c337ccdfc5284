/*
 * Connects a popup's buttons and toggles to a stored save callback. The owner passes the callback
 * and the prefilled name through configure, then calls show, which resets the quality choice. A
 * confirm click goes to saveAs, which reads the widgets, hides the popup and only then runs the
 * callback; cancel hides it without running anything. The click and toggle handlers exist only
 * between onEnable and onDisable.
 */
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
    if (confirmButton) confirmId_ = confirmButton->onClick.add([this] { saveAs(); });
    if (cancelButton) cancelId_ = cancelButton->onClick.add([this] { cancel(); });
    // One of the two is always on.
    if (defaultQualityToggle)
        defaultId_ = defaultQualityToggle->onValueChanged.add([this](bool on) {
            // The other toggle gets the opposite state: switching default off (on = false)
            // switches high on.
            if (highQualityToggle) highQualityToggle->setIsOn(!on, false);
        });
    if (highQualityToggle)
        highId_ = highQualityToggle->onValueChanged.add([this](bool on) {
            if (defaultQualityToggle) defaultQualityToggle->setIsOn(!on, false);
        });
}

void ExportSettingsDialog::onDisable() {
    if (confirmButton) confirmButton->onClick.remove(confirmId_);
    if (cancelButton) cancelButton->onClick.remove(cancelId_);
    if (defaultQualityToggle) defaultQualityToggle->onValueChanged.remove(defaultId_);
    if (highQualityToggle) highQualityToggle->onValueChanged.remove(highId_);
    confirmId_ = cancelId_ = defaultId_ = highId_ = 0;
}

void ExportSettingsDialog::configure(std::function<void(const std::string&, bool)> saveAction,
                                     const std::string& currentName) {
    _saveAction = std::move(saveAction);
    if (inputFieldFileName) inputFieldFileName->setText(currentName);
}

void ExportSettingsDialog::saveAs() {
    // Without a visible popup the call ends here, before the action can run.
    if (!isShown()) return;
    // Text and quality are copied before the popup is hidden, so the action gets the values as
    // they were confirmed.
    const std::string text = inputFieldFileName ? inputFieldFileName->text() : std::string();
    const bool high = highQualityToggle && highQualityToggle->isOn();
    if (inputFieldFileName) inputFieldFileName->deactivate();
    hide();
    // Runs a copy, since the action may call configure and replace _saveAction while it is still
    // executing. An empty function is skipped.
    if (auto action = _saveAction) action(text, high);
}

void ExportSettingsDialog::cancel() {
    if (inputFieldFileName) inputFieldFileName->deactivate();
    hide();
}

void ExportSettingsDialog::show() {
    if (defaultQualityToggle) defaultQualityToggle->setIsOn(true, false);
    if (highQualityToggle) highQualityToggle->setIsOn(false, false);
    if (uiPopup) uiPopup->show();
}

void ExportSettingsDialog::hide() {
    if (uiPopup) uiPopup->hide();
}

bool ExportSettingsDialog::isShown() const { return uiPopup && uiPopup->isVisible(); }

}  // namespace vz
