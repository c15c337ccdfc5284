#include "onboarding/AcceptPrivacyTOSDialog.h"

#include "platform/prefs/Prefs.h"
#include "platform/services/Consent.h"
#include "appcore/Constants.h"

namespace vz {

bool AcceptPrivacyTOSDialog::mustAccept() {
    if (platform::Prefs::hasKey(orlenti::Vesmira::Constants::TOS_ACCEPTED_KEY)) return false;
    return platform::Consent::rulesApply();
}

}  // namespace vz
