#include "export/mytracks/DeleteTrackConfirmDialog.h"

#include <algorithm>

#include "export/mytracks/MyTrackWidget.h"
#include "export/mytracks/MyTracksView.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

namespace vz::wdgt {

void DeleteTrackConfirmDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
}

void DeleteTrackConfirmDialog::onEnable() {
    if (deleteButton) whileEnabled(deleteButton->onClick.connect([this] { confirm(); }));
    if (cancelButton) whileEnabled(cancelButton->onClick.connect([this] { cancel(); }));
}

void DeleteTrackConfirmDialog::showFor(MyTrackWidget* w) {
    trackWidget_ = w;
    if (uiPopup) uiPopup->show();
}

void DeleteTrackConfirmDialog::confirm() {
    // The row may have gone meanwhile (the list was rebuilt).
    MyTrackWidget* w = trackWidget_;
    trackWidget_ = nullptr;
    if (w && MyTracksView::I) {
        const auto& rows = MyTracksView::I->myTrackWidgets;
        if (std::find(rows.begin(), rows.end(), w) != rows.end()) w->remove();
    }
    if (uiPopup) uiPopup->hide();
}

void DeleteTrackConfirmDialog::cancel() {
    trackWidget_ = nullptr;
    if (uiPopup) uiPopup->hide();
}

}  // namespace vz::wdgt
