/*
 * Shows a failure message in a popup, and keeps the text in message_ too, so that message()
 * answers without a label or popup and still after hide.
 */
#include "packs/PackFailedDialog.h"

#include "platform/core/Log.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void PackFailedDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
    if (!uiPopup) platform::Log::error("PackFailedDialog: no popup on its node");
}

void PackFailedDialog::show(const std::string& message) {
    message_ = message;
    if (messageText) messageText->text = message;
    if (uiPopup) uiPopup->show();
}

void PackFailedDialog::hide() {
    if (uiPopup) uiPopup->hide();
}

bool PackFailedDialog::isShown() const { return uiPopup && uiPopup->isVisible(); }

}  // namespace vz
