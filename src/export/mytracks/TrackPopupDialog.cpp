#include "export/mytracks/TrackPopupDialog.h"

#include <algorithm>

#include "appcore/UI.h"
#include "export/mytracks/DeleteTrackConfirmDialog.h"
#include "export/mytracks/MyTrackWidget.h"
#include "export/mytracks/MyTracksView.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/services/Share.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

namespace vz::wdgt {

namespace {
// The row may have been deleted since the menu opened.
bool live(MyTrackWidget* w) {
    // Without a view there is no list to look in, so no row counts as live.
    if (!w || !MyTracksView::I) return false;
    const auto& rows = MyTracksView::I->myTrackWidgets;
    return std::find(rows.begin(), rows.end(), w) != rows.end();
}
}  // namespace

void TrackPopupDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
}

void TrackPopupDialog::onEnable() {
    if (shareButton) whileEnabled(shareButton->onClick.connect([this] { share(); }));
    if (renameButton) whileEnabled(renameButton->onClick.connect([this] { rename(); }));
    if (deleteButton) whileEnabled(deleteButton->onClick.connect([this] { remove(); }));
}

void TrackPopupDialog::showFor(MyTrackWidget* w) {
    setTrackWidget(w);
    if (uiPopup) uiPopup->show();
}

void TrackPopupDialog::hide() {
    if (uiPopup) uiPopup->hide();
}

void TrackPopupDialog::share() {
    if (live(_trackWidget)) {
        // No path comes back when the stored name is not a plain file name; then a warning is
        // logged and nothing is shared.
        if (const auto path = _trackWidget->getExternalAudioAbsFileName())
            platform::Share::shareFile(*path, "audio/mpeg");
        else
            platform::Log::warning("my tracks: nothing to share for " + _trackWidget->exportition().fileName);
    }
    hide();
}

void TrackPopupDialog::rename() {
    if (live(_trackWidget) && showNameDialog) {
        // Captured by value, because the name dialog saves after this menu is hidden and
        // `_trackWidget` may by then point to another row.
        MyTrackWidget* w = _trackWidget;
        showNameDialog(
            [w](const std::string& name) {
                // The row can be deleted while the name dialog is open, so it is checked again at
                // the time of saving.
                if (live(w)) w->rename(name);
            },
            w->exportition().displayName);
    }
    hide();
}

void TrackPopupDialog::remove() {
    // Nothing of My tracks can be undone: asked first, and without the question nothing goes.
    if (live(_trackWidget)) {
        if (auto* confirm = UI::getDialog<DeleteTrackConfirmDialog>())
            confirm->showFor(_trackWidget);
        else
            platform::Log::error("my tracks: no confirmation to ask before deleting; kept");
    }
    _trackWidget = nullptr;
    hide();
}

}  // namespace vz::wdgt
