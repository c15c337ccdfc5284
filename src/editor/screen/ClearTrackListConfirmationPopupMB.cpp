#include "editor/screen/ClearTrackListConfirmationPopupMB.h"

#include "persistence/CompositionPersistor.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

using namespace vz::platform;

void ClearTrackListConfirmationPopupMB::awake() { popup_ = node().getComponentInParent<UIPopup>(); }

void ClearTrackListConfirmationPopupMB::onEnable() {
    if (!popup_) popup_ = node().getComponentInParent<UIPopup>();
    if (confirmButton) whileEnabled(confirmButton->onClick.connect([this] { confirmClearAll(); }));
    if (cancelButton) whileEnabled(cancelButton->onClick.connect([this] { closePopup(); }));
}

void ClearTrackListConfirmationPopupMB::confirmClearAll() {
    cp_.clearTrackList(true);
    closePopup();
}

void ClearTrackListConfirmationPopupMB::closePopup() {
    if (popup_) popup_->hide();
}
