#include "onboarding/AcceptPrivacyTOSDialog.h"

#include "appcore/Constants.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Node.h"
#include "platform/services/Consent.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

namespace vz {

bool AcceptPrivacyTOSDialog::mustAccept() {
    // The presence of the key decides, not its value, and it is tested before the consent rules.
    if (platform::Prefs::hasKey(orlenti::Vesmira::Constants::TOS_ACCEPTED_KEY)) return false;
    return platform::Consent::rulesApply();
}

void AcceptPrivacyTOSDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
}

void AcceptPrivacyTOSDialog::onEnable() {
    if (!acceptButton) return;
    whileEnabled(acceptButton->onClick.connect([this] {
        platform::Prefs::setInt(orlenti::Vesmira::Constants::TOS_ACCEPTED_KEY, 1);
        platform::Prefs::save();
        if (uiPopup) uiPopup->hide();
    }));
}

}  // namespace vz
