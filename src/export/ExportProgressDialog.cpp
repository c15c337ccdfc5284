#include "export/ExportProgressDialog.h"

#include <algorithm>

#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void ExportProgressDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
}

void ExportProgressDialog::onEnable() {
    if (cancelButton) whileEnabled(cancelButton->onClick.connect([this] { cancel(); }));
}

void ExportProgressDialog::configure(CancelAction cancelAction,
                                     orlenti::Vesmira::comp::TrackList::TrackList* tracklist) {
    _cancelAction = std::move(cancelAction);
    _tracklist = tracklist;
}

// The bar's own value wins where there is one; value_ answers only without it.
float ExportProgressDialog::progress() const { return progressor ? progressor->value() : value_; }

void ExportProgressDialog::progress(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    if (progressor) progressor->setValue(value_);
}

void ExportProgressDialog::cancel() {
    // Runs before the dialog hides. The action isn't cleared, so another call to cancel runs it
    // again.
    if (_cancelAction && _tracklist) _cancelAction(*_tracklist);
    hide();
}

void ExportProgressDialog::show() {
    if (uiPopup) uiPopup->show();
}

void ExportProgressDialog::hide() {
    if (uiPopup) uiPopup->hide(true);
}

bool ExportProgressDialog::isShown() const { return uiPopup && uiPopup->isVisible(); }

}  // namespace vz
