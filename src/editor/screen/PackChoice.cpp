#include "editor/screen/PackChoice.h"

#include <set>
#include <string>

#include "appcore/AnalyticsManager.h"
#include "appcore/AppSignals.h"
#include "appcore/BusyLocker.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "packs/LastPackButton.h"
#include "packs/PackBox.h"
#include "packs/PackSelector.h"
#include "palette/GroupsTVController.h"
#include "palette/PackInfo.h"
#include "persistence/CompositionPersistor.h"
#include "platform/core/Log.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UIPopup.h"

namespace vz::comp {

using namespace platform;
using GridList = orlenti::Vesmira::comp::TrackList::TrackList;

PackChoice::PackChoice(TrackListEditorMB& editor) : editor_(editor) {}
// Defined here, where PackBox is a complete type, because the unique_ptr has to delete it.
PackChoice::~PackChoice() = default;

void PackChoice::setPackBox(std::unique_ptr<so::PackBox> box) {
    // The assignment destroys the box owned before, so packBox is pointed at the new one right
    // after it.
    ownedPackBox_ = std::move(box);
    packBox = ownedPackBox_.get();
}

void PackChoice::releaseChoiceLock() {
    // The flag pairs one unlock with one lock, so a call with no lock held does nothing.
    if (!choiceLocked_) return;
    choiceLocked_ = false;
    BusyLocker::unlockScreenBusy();
}

void PackChoice::choosePack(bool trackBehaviour) {
    pendingPick_ = nullptr;
    pickOpen_ = true;
    waitingForPick_ = false;
    editor_.tabs().selectPackSelector();
    // One pack-choice routine at a time; one stopped half-way gives its busy lock back.
    if (isChoosingPack()) editor_.stopRoutine(chooseRoutine_);
    releaseChoiceLock();
    chooseRoutine_ = editor_.startRoutine(choosePackRoutine());
    GridList* g = editor_.grid();
    if (trackBehaviour && g && g->transport.maxPatternsCountInCompositionAtThisPackVisit >= 10 &&
        showRateUsIfNeed)
        showRateUsIfNeed();
}

bool PackChoice::isChoosingPack() const {
    return chooseRoutine_ != 0 && RoutineScheduler::main().isRunning(chooseRoutine_);
}

Routine PackChoice::choosePackRoutine() {
    editor_.tabs().showPackSelectorView();
    co_await NextFrame{};
    // A swipe glide still running would finish after the stop and move the play position
    // (and seek) on a grid that is being emptied.
    editor_.swipes().stopCameraMoving();
    stopPlayback();
    co_await NextFrame{};
    if (editor_.cp) editor_.cp->clearTrackList(false);
    co_await NextFrame{};
    setCurrentPackInfo(nullptr);
    co_await NextFrame{};
    co_await NextFrame{};
    // A card tapped while the catalogue came in opens once it stands still.
    waitingForPick_ = true;
    while (!currentPackInfo_) {
        if (pendingPick_ && !packSelectorViewIsBusy())
            pick(pendingPick_);
        else
            co_await NextFrame{};
    }
    waitingForPick_ = false;
    BusyLocker::lockScreenBusy();
    choiceLocked_ = true;
    co_await NextFrame{};
    co_await initPackRelatedThingsRoutine();
    for (;;) {
        const auto* pack = currentPack();
        const bool loaded = pack && !pack->notLoaded;
        co_await NextFrame{};
        if (loaded) break;
    }
    co_await NextFrame{};
    editor_.tabs().showTracklistEditorView();
    co_await NextFrame{};
    co_await NextFrame{};
    if (GroupsTVController* groups = editor_.groupsTVController) {
        co_await groups->reinitRoutine();
        if (groups->tableView) groups->tableView->scrollToStart();
    }
    // The choice ends with the composition restored, not just shown.
    while (editor_.cp && editor_.cp->isRestoring()) co_await NextFrame{};
    co_await NextFrame{};
    releaseChoiceLock();
}

Routine PackChoice::initPackRelatedThingsRoutine() {
    // The grid's own step: its length in time follows the pack's bar once the content is there.
    if (GridList* g = editor_.grid()) co_await g->playPosition.initPackRelatedThingsRoutine();
}

void PackChoice::stopPlayback() {
    if (GridList* g = editor_.grid()) g->transport.Stop();
}

orlenti::Vesmira::Packs::PatternsPackSO* PackChoice::currentPack() const {
    return currentPackInfo_ ? currentPackInfo_->pack.get() : nullptr;
}

void PackChoice::setCurrentPackInfo(so::PackInfo* info) {
    if (!info) {
        currentPackInfo_ = nullptr;
        return;
    }
    if (cachedPackInfo_ && cachedPackInfo_->packName != info->packName) cachedPackInfo_->unloadPack();
    currentPackInfo_ = info;
    cachedPackInfo_ = info;
    if (tutorialSwitch) tutorialSwitch(info->hasTutorial);
    editor_.startRoutine(info->preparePack([this] { packReadyCallback(); }, [this] { packFailCallback(); }));
    AnalyticsManager::LogPackNameUse(info->assetName.empty() ? info->packName : info->assetName);
}

void PackChoice::onSelectPackHandler(so::PackInfo* packInfo) {
    if (wdgt::PackSelector::I) wdgt::PackSelector::I->stopAllPreviews();
    // During a choice, a pick while the catalogue comes in (or before the choice waits for one)
    // is kept for the choice, which opens it once the catalogue stands still; the last one wins.
    if (pickOpen_ && isChoosingPack() && (packSelectorViewIsBusy() || !waitingForPick_)) {
        pendingPick_ = packInfo;
        Log::info("a pack pick while the catalogue moves opens once it stops");
        return;
    }
    if (packSelectorViewIsBusy()) {
        Log::info("a pack pick while the catalogue moves is ignored");
        return;
    }
    pick(packInfo);
}

void PackChoice::pick(so::PackInfo* packInfo) {
    pendingPick_ = nullptr;
    pickOpen_ = false;
    setCurrentPackInfo(packInfo);
    Signals::get<OnPackSelect>().dispatch();
}

void PackChoice::packReadyCallback() {
    if (editor_.cp) editor_.cp->prepareORM();
    // The last pack is one that opened: a download cancelled (or failed) offers nothing to continue.
    if (lastPackButton) {
        lastPackButton->setPack(currentPackInfo_);
        lastPackButton->packOpened();
    }
    if (GridList* g = editor_.grid()) g->transport.maxPatternsCountInCompositionAtThisPackVisit = 0;
}

void PackChoice::packFailCallback() {
    // The routine may be holding the busy lock while it waits for content that did not come, so it
    // is stopped and the lock given back before the choice starts over, without the rating prompt.
    if (isChoosingPack()) editor_.stopRoutine(chooseRoutine_);
    chooseRoutine_ = 0;
    releaseChoiceLock();
    choosePack(false);
}

bool PackChoice::packSelectorViewIsBusy() const {
    UIPopup* v = editor_.tabs().packSelectorView;
    return v && v->isAnimating();
}

bool PackChoice::isSecondTutorialCompletionCriteriaReady() const {
    const auto* pack = currentPack();
    CompositionPersistor* cp = editor_.cp;
    if (!pack || !cp) return false;
    // Sets make groups that share a mark count once. With tutorial marks a, b and c and only a and
    // b in the composition, 2 differs from 3 and the result is false. A pack without tutorial
    // marks gives true.
    std::set<std::string> marks;
    for (const orm::Group& g : cp->getGroupsInComposition())
        for (const auto& group : pack->groups)
            if (group && group->assetName == g.groupName) marks.insert(group->mark);
    std::set<std::string> counted;
    for (const std::string& m : pack->tutorialMarks)
        if (marks.count(m)) counted.insert(m);
    return counted.size() == pack->tutorialMarks.size();
}

}  // namespace vz::comp
