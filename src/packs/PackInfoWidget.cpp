#include "packs/PackInfoWidget.h"

#include "appcore/AppSignals.h"
#include "packs/DownloadPackDialog.h"
#include "packs/PackSelector.h"
#include "palette/PackInfo.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toast.h"

namespace orlenti::Vesmira::comp {

using vz::platform::Signals;

void PackInfoWidget::awake() { vz::wdgt::PackSelector::registerCard(this); }

void PackInfoWidget::onDestroy() { vz::wdgt::PackSelector::unregisterCard(this); }

void PackInfoWidget::start() {
    // onDisable does not remove the click handlers, so they are added here and not in onEnable,
    // where each enabling would add another.
    if (button) button->onClick.add([this] { startLoadingPack(); });
    if (previewPackButton) previewPackButton->onClick.add([this] { previewPack(); });
}

void PackInfoWidget::onEnable() {
    whileEnabled(Signals::get<vz::StopAllPreviewPlaying>().connect([this] { renderPlayButton(); }));
    whileEnabled(Signals::get<vz::PackSelectorInteractiveOn>().connect([this] { enableInteractive(); }));
    whileEnabled(Signals::get<vz::OnPackSelect>().connect([this] { onPackSelect(); }));
    whileEnabled(Signals::get<vz::RefreshPackSelectorSignal>().connect([this] { render(); }));
    // A card that was inactive (its page hidden, or parked by its row) missed the signals of
    // that time: it takes the selector's state now.
    vz::wdgt::PackSelector* s = packSelector ? packSelector : vz::wdgt::PackSelector::I;
    if (s && button) button->setInteractable(s->interactive());
    render();
}

const std::string& PackInfoWidget::packName() const {
    // Static because a reference is returned: the empty name must outlive the call.
    static const std::string none;
    return _packInfo ? _packInfo->packName : none;
}

void PackInfoWidget::setPackInfo(vz::so::PackInfo* info) {
    _packInfo = info;
    if (!info) return;
    if (titleLabel) titleLabel->text = info->title;
    const std::string facts = factsText(*info);
    if (factsLabel) {
        factsLabel->text = facts.empty() ? info->genre : facts;
        if (genreLabel) genreLabel->text = facts.empty() ? "" : info->genre;
    } else if (genreLabel) {
        genreLabel->text = info->genre;
    }
    if (downloadSizeLabel)
        downloadSizeLabel->text =
            info->downloadBytes > 0 ? vz::DownloadPackDialog::sizeText(info->downloadBytes) : "";
    if (coverImage) coverImage->image = info->coverSprite;
    render();
}

std::string PackInfoWidget::factsText(const vz::so::PackInfo& info) {
    std::string out = info.tempo > 0 ? std::to_string(info.tempo) + " BPM" : "";
    if (!info.key.empty()) out += (out.empty() ? "" : " \u00b7 ") + info.key;
    return out;
}

void PackInfoWidget::render() {
    if (!_packInfo) return;
    // Only once it is known: a card does not claim a download the cache may not need.
    if (downloadBadge)
        downloadBadge->setActive(_packInfo->isAvailable() && _packInfo->downloadBytes > 0 &&
                                 _packInfo->downloaded == false);
    if (!_packInfo->isAvailable()) {  // coming soon
        if (comingSoonImage) comingSoonImage->setActive(true);
        if (previewPackButton) previewPackButton->node().setActive(false);
        if (availableSinceLabel) availableSinceLabel->text = _packInfo->availableSince;
        if (indicatorHit) indicatorHit->setActive(false);
        return;
    }
    if (previewPackButton) previewPackButton->node().setActive(true);
    if (comingSoonImage) comingSoonImage->setActive(false);
    if (indicatorHit) indicatorHit->setActive(_packInfo->isHit);
    if (!packSelector) return;
    const auto& playing = packSelector->currentPlayingPreviewForPack;
    if (playing && *playing == _packInfo->packName)
        renderStopButton();
    else
        renderPlayButton();
}

void PackInfoWidget::renderPlayButton() {
    if (visibleButtonImage && playSprite) visibleButtonImage->image = playSprite;
}

void PackInfoWidget::renderStopButton() {
    if (visibleButtonImage && stopSprite) visibleButtonImage->image = stopSprite;
}

void PackInfoWidget::previewPack() { Signals::get<vz::PlayPreviewForPIW>().dispatch(this); }

void PackInfoWidget::startLoadingPack() {
    if (!_packInfo) return;
    if (!_packInfo->isAvailable()) {
        vz::platform::Toast::show(_packInfo->availableSince.empty() ? "Coming soon"
                                                                    : _packInfo->availableSince);
        return;
    }
    Signals::get<vz::SelectPack>().dispatch(_packInfo);
}

void PackInfoWidget::enableInteractive() {
    if (button) button->setInteractable(true);
}

void PackInfoWidget::disableInteractive() {
    if (button) button->setInteractable(false);
}

// The signal is not matched against this card's pack: each enabled card locks its button, until
// PackSelectorInteractiveOn arrives or onEnable takes the selector's state.
void PackInfoWidget::onPackSelect() { disableInteractive(); }

}  // namespace orlenti::Vesmira::comp
