#include "export/ExportFailedDialog.h"

#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void ExportFailedDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
}

void ExportFailedDialog::onEnable() {
    if (closeButton) whileEnabled(closeButton->onClick.connect([this] { hide(); }));
}

void ExportFailedDialog::showMessage(const std::string& text) { showMessage(defaultTitle, text); }

void ExportFailedDialog::showMessage(const std::string& title, const std::string& text) {
    if (titleLabel && !title.empty()) titleLabel->text = title;
    message_ = text;
    if (textLabel) textLabel->text = text;
    if (uiPopup) uiPopup->show();
}

void ExportFailedDialog::hide() {
    if (uiPopup) uiPopup->hide();
}

bool ExportFailedDialog::isShown() const { return uiPopup && uiPopup->isVisible(); }

}  // namespace vz
