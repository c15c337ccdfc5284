/*
 * Remembers the chosen reason and, when a label is set, shows its text.
 */
#include "voice/NoRecordPermissionInfoPopup.h"

#include "platform/render/UIText.h"

namespace vz {

void NoRecordPermissionInfoPopup::setNoMicrophone(bool none) {
    noMicrophone_ = none;
    if (infoText) infoText->text = none ? noMicrophoneText : noPermissionText;
}

}  // namespace vz
