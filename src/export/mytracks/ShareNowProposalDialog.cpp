#include "export/mytracks/ShareNowProposalDialog.h"

#include "editor/screen/TrackListEditorMB.h"
#include "export/mytracks/TrackFiles.h"
#include "packs/PackBox.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/services/Share.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void ShareNowProposalDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
}

void ShareNowProposalDialog::onEnable() {
    if (!shareButton) return;
    shareButton->setInteractable(true);
    whileEnabled(shareButton->onClick.connect([this] { shareNow(); }));
}

void ShareNowProposalDialog::showFor(const std::string& displayName, const std::string& fileName) {
    platform::UIPopup* popup = platform::PopupManager::get("ShareNowProposalDialog");
    if (!popup) return;
    if (auto* d = popup->node().getComponent<ShareNowProposalDialog>()) {
        d->fileName_ = fileName;
        if (d->displayNameText) d->displayNameText->text = displayName;
        if (d->fileNameText) d->fileNameText->text = fileName;
    }
    popup->show();
}

void ShareNowProposalDialog::shareNow() {
    if (shareButton) shareButton->setInteractable(false);
    if (auto* editor = comp::TrackListEditorMB::I) editor->tabs().forceToMyTracksView();
    // The button says "Share now": the track's share starts, over My tracks.
    if (const auto path = wdgt::TrackFiles::pathOf(fileName_))
        platform::Share::shareFile(*path, "audio/mpeg");
    else
        platform::Log::warning("share proposal: nothing to share for " + fileName_);
    if (uiPopup) uiPopup->hide();
}

}  // namespace vz
