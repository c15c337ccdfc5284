#include "editor/screen/TrackListEditorMB.h"

#include <algorithm>
#include <set>

#include "editor/camera/ScrollUpButton.h"
#include "editor/grid/TrackList.h"
#include "editor/tiles/OneShotPlayingIndicator.h"
#include "onboarding/AnalyticsManager.h"
#include "packs/LastPackButton.h"
#include "packs/PackBox.h"
#include "packs/PackSelector.h"
#include "palette/GroupsTVController.h"
#include "palette/PackInfo.h"
#include "persistence/CompositionPersistor.h"
#include "platform/audio/Director.h"
#include "platform/core/Log.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UIPopup.h"
#include "shell/App.h"
#include "shell/AppSignals.h"
#include "shell/BusyLocker.h"

namespace vz::comp {

using namespace platform;
using orlenti::Vesmira::comp::TrackList::OneShotPlayingIndicator;
using GridList = orlenti::Vesmira::comp::TrackList::TrackList;

TrackListEditorMB* TrackListEditorMB::I = nullptr;

namespace {
void showView(UIPopup* v, bool instant) {
    if (v) v->show(instant);
}
void hideView(UIPopup* v, bool instant) {
    if (v) v->hide(instant);
}
}  // namespace

// ------------------------------------------------------------------------------------ lifetime

TrackListEditorMB::TrackListEditorMB() = default;
TrackListEditorMB::~TrackListEditorMB() = default;

void TrackListEditorMB::awake() {
    I = this;
    mainCamera = node().getComponent<Camera>();
    cp = node().addComponent<CompositionPersistor>();
}

void TrackListEditorMB::start() {
    if (choosePackWhenStarted) startRoutine(startRoutine_());
}

Routine TrackListEditorMB::startRoutine_() {
    co_await NextFrame{};
    choosePack(false);
}

void TrackListEditorMB::onEnable() {
    cameraSelectable_ = node().getComponent<Selectable>();
    if (cameraSelectable_) {
        selectId_ = cameraSelectable_->onSelect.add([this](Finger&) { selectCameraHandler(); });
        deselectId_ = cameraSelectable_->onDeselect.add([this] { deselectCameraHandler(); });
    }
    auto bind = [](TwoStateButtonMB* b, HandlerId& id, std::function<void()> fn) {
        if (b && b->selfButton) id = b->selfButton->onClick.add(std::move(fn));
    };
    bind(packSelectorButton, packTabId_, [this] { selectPackSelector(); });
    bind(myTracksButton, myTracksTabId_, [this] { selectMyTracks(); });
    bind(moreButton, moreTabId_, [this] { selectMore(); });
    if (scrollUpButton && scrollUpButton->button)
        scrollUpId_ = scrollUpButton->button->onClick.add([this] { ScrollUp(); });
    selectPackId_ = Signals::get<SelectPack>().add([this](so::PackInfo* p) { onSelectPackHandler(p); });
    swipeId_ =
        Input::onFingerSwipe().add([this](Finger& f, SwipeDirection d) { onSwipe(f, static_cast<int>(d)); });
}

void TrackListEditorMB::onDisable() {
    if (cameraSelectable_) {
        cameraSelectable_->onSelect.remove(selectId_);
        cameraSelectable_->onDeselect.remove(deselectId_);
        cameraSelectable_ = nullptr;
    }
    auto unbind = [](TwoStateButtonMB* b, HandlerId id) {
        if (b && b->selfButton) b->selfButton->onClick.remove(id);
    };
    unbind(packSelectorButton, packTabId_);
    unbind(myTracksButton, myTracksTabId_);
    unbind(moreButton, moreTabId_);
    if (scrollUpButton && scrollUpButton->button) scrollUpButton->button->onClick.remove(scrollUpId_);
    Signals::get<SelectPack>().remove(selectPackId_);
    Input::onFingerSwipe().remove(swipeId_);
}

void TrackListEditorMB::onDestroy() {
    stopCameraMoving();
    if (I == this) I = nullptr;
}

void TrackListEditorMB::setPackBox(std::unique_ptr<so::PackBox> box) {
    ownedPackBox_ = std::move(box);
    packBox = ownedPackBox_.get();
}

GridList* TrackListEditorMB::grid() const { return trackList ? trackList : GridList::I; }

OneShotPlayingIndicator* TrackListEditorMB::oneShot() const {
    return dynamic_cast<OneShotPlayingIndicator*>(oneShotPlayingIndicator);
}

// ------------------------------------------------------------------------------------ pack choice

void TrackListEditorMB::choosePack(bool trackBehaviour) {
    selectPackSelector();
    // One pack-choice routine at a time; one stopped half-way gives its busy lock back.
    if (isChoosingPack()) stopRoutine(chooseRoutine_);
    if (choiceLocked_) {
        choiceLocked_ = false;
        BusyLocker::unlockScreenBusy();
    }
    chooseRoutine_ = startRoutine(choosePackRoutine());
    if (trackBehaviour && grid() && grid()->maxPatternsCountInCompositionAtThisPackVisit >= 10 &&
        showRateUsIfNeed)
        showRateUsIfNeed();
}

bool TrackListEditorMB::isChoosingPack() const {
    return chooseRoutine_ != 0 && RoutineScheduler::main().isRunning(chooseRoutine_);
}

Routine TrackListEditorMB::choosePackRoutine() {
    showPackSelectorView();
    co_await NextFrame{};
    // A swipe glide still running would finish after the stop and move the play position
    // (and seek) on a grid that is being emptied.
    stopCameraMoving();
    stopPlayback();
    co_await NextFrame{};
    if (cp) cp->clearTrackList(false);
    co_await NextFrame{};
    setCurrentPackInfo(nullptr);
    co_await NextFrame{};
    co_await NextFrame{};
    while (!_currentPackInfo) co_await NextFrame{};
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
    showTracklistEditorView();
    co_await NextFrame{};
    co_await NextFrame{};
    if (groupsTVController) co_await groupsTVController->reinitRoutine();
    if (groupsTVController && groupsTVController->tableView) groupsTVController->tableView->scrollToStart();
    // The choice ends with the composition restored, not just shown.
    while (cp && cp->isRestoring()) co_await NextFrame{};
    co_await NextFrame{};
    choiceLocked_ = false;
    BusyLocker::unlockScreenBusy();
}

Routine TrackListEditorMB::initPackRelatedThingsRoutine() {
    // The grid's own step: its length in time follows the pack's bar once the content is there.
    if (GridList* g = grid()) co_await g->initPackRelatedThingsRoutine();
}

void TrackListEditorMB::stopPlayback() {
    if (GridList* g = grid()) g->Stop();
}

orlenti::Vesmira::Packs::PatternsPackSO* TrackListEditorMB::currentPack() const {
    return _currentPackInfo ? _currentPackInfo->pack.get() : nullptr;
}

void TrackListEditorMB::setCurrentPackInfo(so::PackInfo* info) {
    if (!info) {
        _currentPackInfo = nullptr;
        return;
    }
    if (_cachedPackInfo && _cachedPackInfo->packName != info->packName) _cachedPackInfo->unloadPack();
    _currentPackInfo = info;
    _cachedPackInfo = info;
    if (tutorialSwitch) tutorialSwitch(info->hasTutorial);
    startRoutine(info->preparePack([this] { packReadyCallback(); }, [this] { packFailCallback(); }));
    AnalyticsManager::LogPackNameUse(info->assetName.empty() ? info->packName : info->assetName);
    if (lastPackButton) lastPackButton->setPack(info);
}

void TrackListEditorMB::onSelectPackHandler(so::PackInfo* packInfo) {
    if (App::I && App::I->packSelector) App::I->packSelector->stopAllPreviews();
    if (packSelectorViewIsBusy()) {
        Log::info("a pack pick while the catalogue moves is ignored");
        return;
    }
    setCurrentPackInfo(packInfo);
    Signals::get<OnPackSelect>().dispatch();
}

void TrackListEditorMB::packReadyCallback() {
    if (cp) cp->prepareORM();
    if (GridList* g = grid()) g->maxPatternsCountInCompositionAtThisPackVisit = 0;
}

void TrackListEditorMB::packFailCallback() {
    if (isChoosingPack()) stopRoutine(chooseRoutine_);
    chooseRoutine_ = 0;
    if (choiceLocked_) {
        choiceLocked_ = false;
        BusyLocker::unlockScreenBusy();
    }
    choosePack(false);
}

bool TrackListEditorMB::packSelectorViewIsBusy() const {
    return packSelectorView && packSelectorView->isAnimating();
}

// ------------------------------------------------------------------------------------ views and tabs

void TrackListEditorMB::showTracklistEditorView() {
    hideView(packSelectorView, true);
    hideView(mainView, true);
    showView(tracklistEditorView, true);
    if (App::I) App::I->showMainView();
    if (GridList* g = grid()) {
        g->createColumnHeaders();
        g->showColumnHeaders(true);
    }
    hideView(curtainView, false);
}

void TrackListEditorMB::showPackSelectorView() {
    showView(curtainView, false);
    if (GridList* g = grid()) g->showColumnHeaders(false);
    hideView(tracklistEditorView, true);
    showView(mainView, false);
}

void TrackListEditorMB::selectPackSelector() {
    if (auto* o = oneShot()) o->stop();
    selectButton(packSelectorButton);
    showView(packSelectorView, false);
    hideView(moreView, false);
    hideView(myTracksView, false);
    if (App::I && App::I->packSelector) App::I->packSelector->turnInteractiveOn();
    if (lastUsedPackInfoGO) lastUsedPackInfoGO->setActive(true);
}

void TrackListEditorMB::selectMyTracks() {
    if (lastUsedPackInfoGO) lastUsedPackInfoGO->setActive(false);
    selectButton(myTracksButton);
    showView(myTracksView, false);
    hideView(packSelectorView, false);
    hideView(moreView, false);
}

void TrackListEditorMB::selectMore() {
    if (lastUsedPackInfoGO) lastUsedPackInfoGO->setActive(false);
    selectButton(moreButton);
    showView(moreView, false);
    hideView(packSelectorView, false);
    hideView(myTracksView, false);
}

void TrackListEditorMB::selectButton(TwoStateButtonMB* button) {
    for (TwoStateButtonMB* b : footerButtons) {
        if (!b) continue;
        if (b == button)
            b->setOn();
        else
            b->setOff();
    }
}

void TrackListEditorMB::forceToMyTracksView() { startRoutine(forceToMyTracksRoutine()); }

Routine TrackListEditorMB::forceToMyTracksRoutine() {
    choosePack(false);
    co_await NextFrame{};
    if (showNewestTrackAccent) showNewestTrackAccent();
    selectMyTracks();
}

// ------------------------------------------------------------------------------------ view movement

void TrackListEditorMB::onSwipe(Finger& f, int direction) {
    // Swipes over the grid only, on the editor, and not while the screen is locked.
    if (f.startedOverGui || BusyLocker::isBusy()) return;
    if (!tracklistEditorView || !tracklistEditorView->isVisible()) return;
    switch (static_cast<SwipeDirection>(direction)) {
        case SwipeDirection::Up:
            SwipeUp();
            break;
        case SwipeDirection::Down:
            SwipeDown();
            break;
        case SwipeDirection::Left:
            SwipeLeft();
            break;
        case SwipeDirection::Right:
            SwipeRight();
            break;
        default:
            break;
    }
}

Tween TrackListEditorMB::moveCamera(bool horizontal, float to, float seconds, Ease ease, bool completes) {
    NodeRef ref(&node());
    Tween t = Tweens::to<float>(
                  [ref, horizontal] {
                      if (!ref) return 0.f;
                      const Vec3 p = ref->worldPosition();
                      return horizontal ? p.x : p.y;
                  },
                  [ref, horizontal](float v) {
                      if (!ref) return;
                      Vec3 p = ref->worldPosition();
                      (horizontal ? p.x : p.y) = v;
                      ref->setWorldPosition(p);
                  },
                  to, seconds)
                  .setEase(ease)
                  .setAlive([ref] { return static_cast<bool>(ref); });
    if (completes) t.onComplete([this] { doSeekComplete(); });
    return t;
}

bool TrackListEditorMB::viewWithinLimits() const {
    const GridList* g = grid();
    return g && g->isCameraInBounds(node().worldPosition());
}

void TrackListEditorMB::SwipeUp() {
    GridList* g = grid();
    if (!g || !mainCamera) return;
    stopCameraMoving();
    const Vec3 p = node().worldPosition();
    const float y = g->getCameraClampedPosition({p.x, p.y - 1.1f * mainCamera->orthographicSize, p.z}).y;
    cameraTweener = moveCamera(false, y, 0.3f, Easing::defaultEase(), true);
    showScrollUpButton();
    AnalyticsManager::LogSwipeUp();
}

void TrackListEditorMB::SwipeDown() {
    if (!grid() || !mainCamera) return;
    stopCameraMoving();
    hideScrollUpButton();
    cameraTweener = moveCamera(false, getCameraTopY(), 0.3f, Easing::defaultEase(), true);
    AnalyticsManager::LogSwipeDown();
}

void TrackListEditorMB::ScrollUp() {
    if (!grid() || !mainCamera) return;
    stopCameraMoving();
    hideScrollUpButton();
    moveCamera(false, getCameraTopY(), 0.3f, Easing::defaultEase(), false);
    AnalyticsManager::LogScrollUp();
}

void TrackListEditorMB::SwipeLeft() {
    GridList* g = grid();
    if (!g || !mainCamera || !viewWithinLimits()) return;
    stopCameraMoving();
    const Vec3 p = node().worldPosition();
    const float x = g->getCameraClampedPosition({p.x + 2 * mainCamera->orthographicSize, p.y, p.z}).x;
    cameraTweener = moveCamera(true, x, 2.f, Ease::OutFlash, true);
}

void TrackListEditorMB::SwipeRight() {
    GridList* g = grid();
    if (!g || !mainCamera || !viewWithinLimits()) return;
    stopCameraMoving();
    const Vec3 p = node().worldPosition();
    const float x = g->getCameraClampedPosition({p.x - 2 * mainCamera->orthographicSize, p.y, p.z}).x;
    cameraTweener = moveCamera(true, x, 2.f, Ease::OutFlash, true);
}

void TrackListEditorMB::scrollUpIfNeed() {
    if (scrollUpButton && scrollUpButton->isShown()) ScrollUp();
}

void TrackListEditorMB::showScrollUpButton() {
    if (scrollUpButton) scrollUpButton->show();
}

void TrackListEditorMB::hideScrollUpButton() {
    if (scrollUpButton) scrollUpButton->hide();
}

float TrackListEditorMB::getCameraTopY() const {
    const GridList* g = grid();
    const float y = node().worldPosition().y + 1.1f * (mainCamera ? mainCamera->orthographicSize : 0);
    if (!g) return y;
    return std::clamp(y, g->cameraBL.y, std::max(g->cameraBL.y, g->cameraTR.y));
}

void TrackListEditorMB::stopCameraMoving() {
    cameraTweener.kill();
    cameraTweener = {};
}

void TrackListEditorMB::doSeekComplete() {
    if (GridList* g = grid()) g->fixCameraPositionAndSeek();
    cameraTweener = {};
}

void TrackListEditorMB::selectCameraHandler() { stopCameraMoving(); }

void TrackListEditorMB::deselectCameraHandler() {
    if (!cameraIsMoving() && grid()) grid()->fixCameraPositionAndSeek();
}

// ------------------------------------------------------------------------------------ tutorial

bool TrackListEditorMB::isSecondTutorialCompletionCriteriaReady() const {
    const auto* pack = currentPack();
    if (!pack || !cp) return false;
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
