#include "packs/PackSelector.h"

#include <algorithm>

#include "appcore/AppRoot.h"
#include "appcore/AppSignals.h"
#include "appcore/Constants.h"
#include "appcore/Util.h"
#include "packs/AppContentCatalogue.h"
#include "packs/PackBox.h"
#include "packs/PackGenresController.h"
#include "packs/PackInfoWidget.h"
#include "palette/PackInfo.h"
#include "persistence/DBSingleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/net/StreamingAudioPlayer.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TableView.h"

namespace vz::wdgt {

using orlenti::Vesmira::comp::PackInfoWidget;
using platform::Signals;

namespace {
// Created on first use, so a card can register whatever the order in which static objects are set
// up.
std::vector<PackInfoWidget*>& registry() {
    static std::vector<PackInfoWidget*> v;
    return v;
}
}  // namespace

PackSelector* PackSelector::I = nullptr;

PackSelector::PackSelector() : asd(std::make_unique<platform::StreamingAudioPlayer>()) {}
PackSelector::~PackSelector() = default;

void PackSelector::awake() { I = this; }
void PackSelector::onDestroy() {
    // A newer selector may have taken over the pointer in its awake; it must not be cleared then.
    if (I == this) I = nullptr;
}

const std::vector<PackInfoWidget*>& PackSelector::cards() { return registry(); }
void PackSelector::registerCard(PackInfoWidget* card) { registry().push_back(card); }
void PackSelector::unregisterCard(PackInfoWidget* card) { std::erase(registry(), card); }

bool PackSelector::isReady() const { return packGenresController && packGenresController->dataIsLoaded; }

void PackSelector::start() { startRoutine(startRoutine_()); }

// Cards are built a frame after start, and layout waits one more frame so that the new cards are
// in place before the list scrolls to its start.
platform::Routine PackSelector::startRoutine_() {
    co_await platform::NextFrame{};
    if (!groupByGenres && container && cardTemplate && packBox) {
        // Authored order, not sorted.
        for (auto& info : packBox->packInfos)
            if (PackInfoWidget* card = cardTemplate(container)) card->setPackInfo(info.get());
        co_await platform::NextFrame{};
    }
    layout();
}

void PackSelector::onEnable() {
    whileEnabled(
        Signals::get<PlayPreviewForPIW>().connect([this](PackInfoWidget* piw) { playPreview(piw); }));
    whileEnabled(Signals::get<OnPackSelect>().connect([this] { turnInteractiveOff(); }));
    whileEnabled(Signals::get<platform::AppSentToBackground>().connect([this] { stopAllPreviews(); }));
    if (AppRoot::I) AppRoot::I->setCurtainsColors(topCurtainColor, bottomCurtainColor);
    turnInteractiveOn();
    layout();
    refresh();
    startRoutine(checkDownloaded());
    // The check outlives this page (it runs on the app root).
    if (Util::shouldCheckUpdates() && AppRoot::I)
        AppRoot::I->startRootRoutine(
            Util::CheckUpdateRoutine(orlenti::Vesmira::Constants::REMOTE_URL_PREFIX));
    if (Util::shouldShowUpdateProposal() && platform::PopupManager::get("UpdateProposalDialog"))
        platform::PopupManager::showPopup("UpdateProposalDialog");
}

platform::Routine PackSelector::checkDownloaded() {
    if (!packBox) co_return;
    std::vector<std::string> keys;
    for (const auto& p : packBox->packInfos)
        if (!p->downloaded) keys.push_back(p->packName);
    if (keys.empty()) co_return;
    auto check = AppContentCatalogue::downloadedKeys(keys);
    co_await platform::WaitUntil{[&check] { return check.isDone(); }};
    if (!check.succeeded()) co_return;
    const auto& cached = check.result();
    for (const std::string& key : keys)
        if (so::PackInfo* p = packBox->findByPackName(key); p && !p->downloaded)
            p->downloaded = std::find(cached.begin(), cached.end(), key) != cached.end();
    refresh();
}

void PackSelector::onDisable() { stopAllPreviews(); }

// The streaming player has no loop of its own here; it advances by this call each frame.
void PackSelector::update() {
    if (asd) asd->update();
}

void PackSelector::layout() {
    if (packGenresController && packGenresController->genresScroller) {
        packGenresController->genresScroller->setTopMargin(0);
        packGenresController->genresScroller->layoutNow();
    }
    if (!groupByGenres && packsScrollRect) packsScrollRect->scrollToStart();
}

void PackSelector::playPreview(PackInfoWidget* piw) {
    if (!piw) return;
    // Only a tap on the pack that is audibly playing stops it. With A playing, a tap on B starts B
    // and a second tap on A stops A; if A has not begun to sound yet, tapping it starts it afresh.
    if (!previewAS || !previewAS->isPlaying() ||
        piw->packName() != currentPlayingPreviewForPack.value_or("")) {
        startPreview(piw);
        return;
    }
    piw->renderPlayButton();
    stopAllPreviews();
}

void PackSelector::startPreview(PackInfoWidget* piw) {
    // Must come first: it returns the other cards to their play icon and clears the current pack
    // name, which would undo the lines below if it ran after them.
    stopAllPreviews();
    if (AppRoot::I && !AppRoot::I->isInternetAvailable()) {
        AppRoot::I->showNoInternetDialog();
        return;
    }
    currentPlayingPreviewForPack = piw->packName();
    if (asd) {
        asd->setOutput(previewAS);
        asd->setUrl(so::PackInfo::getPreviewClipMP3URL(piw->packName()));
        asd->play();
    }
    piw->renderStopButton();
}

void PackSelector::stopAllPreviews() {
    if (asd) asd->stop();
    if (previewAS) {
        previewAS->stop();
        previewAS->clear();
    }
    // Sent before the name is cleared, so handlers can still read which pack was playing.
    Signals::get<StopAllPreviewPlaying>().dispatch();
    currentPlayingPreviewForPack.reset();
}

void PackSelector::turnInteractiveOn() {
    // Set before the signal goes out, so a handler that asks interactive() gets the new value.
    interactive_ = true;
    Signals::get<PackSelectorInteractiveOn>().dispatch();
}

void PackSelector::turnInteractiveOff() {
    interactive_ = false;
    stopAllPreviews();
}

void PackSelector::refresh() { Signals::get<RefreshPackSelectorSignal>().dispatch(); }

// Existing cards are searched first, in creation order, and the tutorial pack then opens just as
// if its card had been tapped.
void PackSelector::openFirstPack() {
    for (PackInfoWidget* card : registry()) {
        if (card->packInfo() && card->packInfo()->hasTutorial) {
            card->startLoadingPack();
            return;
        }
    }
    // Its card is not made yet (a row lays out only the cards in view, and the page only the
    // rows in view): the pack is chosen from the catalogue, as its card would choose it.
    if (packBox)
        for (auto& info : packBox->packInfos)
            if (info->hasTutorial && info->isAvailable()) {
                // Availability is tested here because no card is involved to test it. The pointer
                // stays owned by the catalogue.
                Signals::get<SelectPack>().dispatch(info.get());
                return;
            }
    platform::Log::error("the catalogue holds no tutorial pack");
}

}  // namespace vz::wdgt
