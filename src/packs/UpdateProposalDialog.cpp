/*
 * Wires the two buttons of the update popup while it is enabled and counts each enabling as one
 * proposal shown.
 */
#include "packs/UpdateProposalDialog.h"

#include "appcore/Util.h"
#include "platform/scene/Node.h"
#include "platform/services/Share.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void UpdateProposalDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
}

void UpdateProposalDialog::onEnable() {
    Util::incrementUpdateProposals();
    if (laterButton)
        laterId_ = laterButton->onClick.add([this] {
            if (uiPopup) uiPopup->hide();
        });
    if (updateButton)
        updateId_ = updateButton->onClick.add([this] {
            // Hidden first, so the popup closes even when there is no store address to open.
            if (uiPopup) uiPopup->hide();
            // openUrl opens web addresses only; the address is the configuration's, never the server's.
            const std::string url = storeUrl ? storeUrl() : std::string();
            if (!url.empty()) platform::Share::openUrl(url);
        });
}

void UpdateProposalDialog::onDisable() {
    // Without the removal, each new showing would add another handler and one tap would run them
    // all.
    if (laterButton) laterButton->onClick.remove(laterId_);
    if (updateButton) updateButton->onClick.remove(updateId_);
}

}  // namespace vz
