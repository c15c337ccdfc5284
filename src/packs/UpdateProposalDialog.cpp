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
        whileEnabled(laterButton->onClick.connect([this] {
            if (uiPopup) uiPopup->hide();
        }));
    if (updateButton)
        whileEnabled(updateButton->onClick.connect([this] {
            if (uiPopup) uiPopup->hide();
            // openUrl opens web addresses only; the address is the configuration's, never the server's.
            const std::string url = storeUrl ? storeUrl() : std::string();
            if (!url.empty()) platform::Share::openUrl(url);
        }));
}

}  // namespace vz
