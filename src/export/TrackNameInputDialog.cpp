#include "export/TrackNameInputDialog.h"

#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextInputField.h"
#include "platform/ui/UIPopup.h"

namespace vz {

// A popup wired beforehand is kept; otherwise the one on the same node is used.
void TrackNameInputDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
}

void TrackNameInputDialog::onEnable() {
    if (confirmButton) whileEnabled(confirmButton->onClick.connect([this] { saveAs(); }));
    if (cancelButton) whileEnabled(cancelButton->onClick.connect([this] { cancel(); }));
    if (qualityButton) whileEnabled(qualityButton->onClick.connect([this] { chooseQuality(); }));
    if (inputFieldFileName)
        whileEnabled(inputFieldFileName->onSubmit.connect([this](const std::string&) { saveAs(); }));
}

// Drops any quality action, so a caller that wants the third button must call setQualityAction
// after this.
void TrackNameInputDialog::configure(std::function<void(const std::string&)> saveAction,
                                     const std::string& currentName) {
    _saveAction = std::move(saveAction);
    setQualityAction(nullptr);
    if (inputFieldFileName) inputFieldFileName->setText(currentName);
}

void TrackNameInputDialog::setTexts(const std::string& title, const std::string& confirm) {
    if (titleText) titleText->text = title;
    if (confirmText) confirmText->text = confirm;
}

void TrackNameInputDialog::setQualityAction(std::function<void(const std::string&)> action) {
    qualityAction_ = std::move(action);
    if (qualityButton) qualityButton->node().setActive(static_cast<bool>(qualityAction_));
}

// Does nothing once the popup is no longer visible, so a late second click or submit does not save
// twice. The action is copied before it runs, since it may replace _saveAction through configure.
void TrackNameInputDialog::saveAs() {
    if (!isShown()) return;
    const std::string text = inputFieldFileName ? inputFieldFileName->text() : std::string();
    if (inputFieldFileName) inputFieldFileName->deactivate();
    hide();
    // The action may open another dialog: it runs after this one is on its way out.
    if (auto action = _saveAction) action(text);
}

// Runs neither action; both stay stored until replaced.
void TrackNameInputDialog::cancel() {
    if (inputFieldFileName) inputFieldFileName->deactivate();
    hide();
}

void TrackNameInputDialog::chooseQuality() {
    if (!isShown()) return;
    // Read before the field is deactivated and the popup hidden, so the choice of quality receives
    // the name as typed.
    const std::string text = inputFieldFileName ? inputFieldFileName->text() : std::string();
    if (inputFieldFileName) inputFieldFileName->deactivate();
    hide();
    if (auto action = qualityAction_) action(text);
}

void TrackNameInputDialog::show() {
    if (uiPopup) uiPopup->show();
}

void TrackNameInputDialog::hide() {
    if (uiPopup) uiPopup->hide();
}

// False without a popup, which makes saveAs and chooseQuality do nothing.
bool TrackNameInputDialog::isShown() const { return uiPopup && uiPopup->isVisible(); }

}  // namespace vz
