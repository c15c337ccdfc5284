#include "editor/screen/ClearTrackListConfirmationPopupMB.h"

#include "persistence/CompositionPersistor.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

using namespace vz::platform;

void ClearTrackListConfirmationPopupMB::awake() { popup_ = node().getComponentInParent<UIPopup>(); }

void ClearTrackListConfirmationPopupMB::onEnable() {
    if (!popup_) popup_ = node().getComponentInParent<UIPopup>();
    if (confirmButton) confirmId_ = confirmButton->onClick.add([this] { confirmClearAll(); });
    if (cancelButton) cancelId_ = cancelButton->onClick.add([this] { closePopup(); });
}

void ClearTrackListConfirmationPopupMB::onDisable() {
    if (confirmButton) confirmButton->onClick.remove(confirmId_);
    if (cancelButton) cancelButton->onClick.remove(cancelId_);
}

void ClearTrackListConfirmationPopupMB::confirmClearAll() {
    cp_.clearTrackList(true);
    closePopup();
}

void ClearTrackListConfirmationPopupMB::closePopup() {
    if (popup_) popup_->hide();
}
