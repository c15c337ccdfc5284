#include "editor/grid/TrackList.h"

#include <memory>

#include "editor/camera/TLDragCamera.h"
#include "editor/grid/DashGridRenderer.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/OneShotTilePlayer.h"
#include "editor/tiles/PatternPopup.h"
#include "palette/PackInfo.h"
#include "persistence/CompositionPersistor.h"
#include "platform/core/Log.h"
#include "platform/grid/CellGrid.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/UIPopup.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;
using vz::comp::TrackListEditorMB;

TrackList* TrackList::I = nullptr;

TrackList::TrackList(TrackListEditorMB& editor) : editor_(editor) {
    if (editor_.cp) editor_.cp->grid = this;
}

// ---------------------------------------------------------------------------------- lifecycle

void TrackList::awake() {
    I = this;
    if (!mcTransform && mainCamera) mcTransform = &mainCamera->node();
    if (!tlDragCamera && mcTransform) tlDragCamera = mcTransform->getComponent<TLDragCamera>();
    if (!tlDragCameraSelectable && mcTransform)
        tlDragCameraSelectable = mcTransform->getComponent<Selectable>();
    if (!iTransform && tlDragCamera) iTransform = tlDragCamera->indicatorTransform;
    voiceDashTile.fill = {1, 0.55f, 0.62f, 0.05f};
    voiceDashTile.dash = {1, 0.55f, 0.62f, 0.22f};
    tileSelector.camera = mainCamera;
}

void TrackList::onEnable() {
    whileEnabled(Input::onFingerDown().connect([this](Finger& f) { FingerDownHandle(f); }));
    // The finger of a drag may never come back up once the app is away.
    whileEnabled(Signals::get<AppSentToBackground>().connect([this] { putBackDraggedTiles(); }));
    transport_.enable();
}

void TrackList::onDisable() {
    putBackDraggedTiles();
    transport_.disable();
}

void TrackList::onDestroy() {
    if (I == this) I = nullptr;
}

void TrackList::start() { startRoutine(gridStartRoutine()); }

Routine TrackList::gridStartRoutine() {
    dashGrid = node().addComponent<CellGrid>();
    co_await NextFrame{};

    if (auto* cp = persistor()) cp->onTrackListChangeHandle = [this] { startClearAllButtonRenderCheck(); };
    dashGridRenderer = node().addComponent<DashGridRenderer>();
    dashGridRenderer->grid = dashGrid;
    dashGridRenderer->tiles = {nullptr, &dashTile, &voiceDashTile};
    dashGrid->setSize({trackMaxCol + 1, trackMaxRow + 1, 1});
    dashGrid->boxFill(VOICE_DASH_TILE, {0, 0, 0}, {trackMaxCol, trackMaxRow, 0});
    dashGrid->boxFill(DASH_TILE, {0, 0, 0}, {trackMaxCol, trackMaxRow - 1, 0});
    preparePresentersGrid();
    voiceRowMark = Node::create("VoiceRowMark", &node());
    voiceRowMark->setWorldPosition(dashGrid->getCellCenterWorld({0, trackMaxRow, 0}));
    auto* mark = voiceRowMark->addComponent<SpriteRenderer>();
    mark->image = voiceRowMarkImage;
    mark->size = dashGrid->worldCellSize() * 0.55f;
    mark->cornerRadius = voiceRowMarkImage ? 0.f : mark->size.x / 2;
    mark->color = {1, 0.55f, 0.62f, 0.45f};
    co_await NextFrame{};

    computeCameraLimits();
    position_.placeOrigin();
    startupDone_ = true;
    co_await NextFrame{};
}

void TrackList::preparePresentersGrid() {
    const Vec2 cs = dashGrid->worldCellSize();
    const Vec3 bl = dashGrid->getCellCenterWorld({0, 0, 0});
    const Vec3 tr = dashGrid->getCellCenterWorld({trackMaxCol, trackMaxRow, 0});
    gridBL_pos = {bl.x - cs.x / 2, bl.y - cs.y / 2, bl.z};
    gridTR_pos = {tr.x + cs.x / 2, tr.y + cs.y / 2, tr.z};
    presenterTemplate.cellWidth = cs.x;
}

float TrackList::cellWidth() const { return dashGrid ? dashGrid->worldCellSize().x : 1.f; }

void TrackList::update() {
    transport_.bindTransportHandlers();
    mix_.sync();
    if (isPlaying()) transport_.followPlayback();
}

void TrackList::lateUpdate() {
    voiceRow_.followRecording();
    headers_.placeHeaderContainer();
}

// ---------------------------------------------------------------------------------- cells

Vec3i TrackList::getGridPosByScreenPosition(Vec2 screenPosition) const {
    if (!dashGrid) return {};
    return dashGrid->worldToCell(camera_.worldOfScreen(screenPosition));
}

Vec3i TrackList::getGridPosByFinger(const Finger& finger) const {
    return getGridPosByScreenPosition(finger.screenPosition);
}

AudioPatternTilePresenter05f* TrackList::presenterAt(Vec3i pos) const {
    auto* cp = persistor();
    return cp ? dynamic_cast<AudioPatternTilePresenter05f*>(cp->getPresenterAtGridPos(pos)) : nullptr;
}

std::vector<AudioPatternTilePresenter05f*> TrackList::allPresenters() const {
    std::vector<AudioPatternTilePresenter05f*> out;
    Node* parent = dashGrid ? &dashGrid->node() : &node();
    for (size_t i = 0; i < parent->childCount(); ++i) {
        Node* c = parent->child(i);
        if (c->destroyed()) continue;
        if (auto* t = c->getComponent<AudioPatternTilePresenter05f>()) out.push_back(t);
    }
    return out;
}

bool TrackList::gridWindowPx(float& top, float& bottom) const {
    if (!topRectUI || !bottomRectUI) return false;
    // The bars stay put on the screen; once per frame is enough.
    if (windowFrame_ != Time::frameCount()) {
        windowFrame_ = Time::frameCount();
        const Rect t = topRectUI->worldRect(), b = bottomRectUI->worldRect();
        windowTop_ = RenderSystem::canvasToScreen({0, t.yMin()}).y;
        windowBottom_ = RenderSystem::canvasToScreen({0, b.yMax()}).y;
    }
    top = windowTop_;
    bottom = windowBottom_;
    return bottom > top;
}

AudioPatternTilePresenter05f* TrackList::newPresenterAt(Vec3 p) const {
    return presenterTemplate.instantiate(
        p, dashGrid ? &dashGrid->node() : &const_cast<TrackList*>(this)->node());
}

// ---------------------------------------------------------------------------------- tile popup and clearing

void TrackList::setUiPatternPopup(UIPopup* popup) {
    _uiPatternPopup = popup;
    patternPopup = popup ? popup->node().getComponentInChildren<PatternPopup>(true) : nullptr;
}

void TrackList::showPatternPopup(Finger& finger, AudioPatternTilePresenter05f* presenter) {
    if (isPlaying() || _uiPatternPopup) return;
    UIPopup* popup = PopupManager::get("PatternPopup");
    if (!popup) return;
    setUiPatternPopup(popup);
    if (!patternPopup) {
        Log::error("TrackList: the popup \"PatternPopup\" has no PatternPopup part");
        setUiPatternPopup(nullptr);
        return;
    }
    patternPopup->setTarget(finger.screenPosition, presenter);
    patternPopup->setActions([this] { playPattern(); }, [this] { duplicatePattern(); },
                             [this] { removePattern(); });
    popup->show();
}

void TrackList::playPattern() {
    AudioPatternTilePresenter05f* tile = patternPopup ? patternPopup->presenter() : nullptr;
    if (tile && editor_.oneShotPlayingIndicator) editor_.oneShotPlayingIndicator->Play(tile);
    if (_uiPatternPopup) _uiPatternPopup->hide();
}

void TrackList::duplicatePattern() {
    AudioPatternTilePresenter05f* tile = patternPopup ? patternPopup->presenter() : nullptr;
    if (tile) {
        const Vec3 p = tile->node().worldPosition();
        AudioPatternTilePresenter05f* copy = newPresenterAt({p.x + 0.3f, p.y + 0.3f, p.z - 1});
        copy->setAudioPattern(tile->audioPattern());
        if (copy->isVoice()) copy->startRoutine(copy->reloadAudioClip());
        onPatternDuplicated.dispatch(copy);
    }
    if (_uiPatternPopup) _uiPatternPopup->hide();
}

void TrackList::removePattern() {
    AudioPatternTilePresenter05f* tile = patternPopup ? patternPopup->presenter() : nullptr;
    if (tile) {
        auto* cp = persistor();
        if (tile->wasAlreadySuccesfullyDropped() && cp && presenterAt(tile->gridPos()) == tile) {
            if (cp->destroyPresenterAtGridPos(tile->gridPos(), true)) {
                cp->trackListWasChanged(true);
                // Like a drop: a playing song stops sounding the removed tile at once.
                if (isPlaying()) PlayOrPause(false);
            }
        } else {
            tile->node().destroy();
        }
    }
    if (_uiPatternPopup) _uiPatternPopup->hide();
}

void TrackList::PatternPopupHideCallback() { setUiPatternPopup(nullptr); }

void TrackList::confirmClearTrackList() {
    Pause();
    PopupManager::showPopup("ClearTrackListConfirmationPopup");
}

void TrackList::applyTrackMix(const vz::orm::TrackMix& m) {
    mix_.takeStored(m.rowNumber, {static_cast<float>(m.volume), m.mute != 0, m.solo != 0});
}

void TrackList::clearNotInGridPresenters() {
    for (AudioPatternTilePresenter05f* t : allPresenters()) t->node().destroy();
}

void TrackList::startClearAllButtonRenderCheck() {
    // Waits one frame; the clear-all button keeps the look the scene gives it.
    startRoutine([]() -> Routine { co_await NextFrame{}; }());
}

void TrackList::FingerDownHandle(Finger& finger) {
    Selectable* picked = tileSelector.selectWithFinger(finger);
    // A touch on a copy not placed yet moves the copy, not the view.
    if (auto* tile = picked ? picked->node().getComponent<AudioPatternTilePresenter05f>() : nullptr;
        tile && tile->isLooseCopy())
        return;
    if (!finger.startedOverGui && tlDragCameraSelectable) tlDragCameraSelectable->select(finger);
}

// ---------------------------------------------------------------------------------- persistor side

vz::comp::CompositionPersistor* TrackList::persistor() const { return editor_.cp; }

vz::so::PackPatternRows* TrackList::currentPackInfo() { return editor_.packChoice().currentPackInfo(); }

vz::comp::PatternTile* TrackList::createPackPatternTile(const std::string& groupName, int numberInGroup,
                                                        int patternID) {
    if (!createPatternSO) {
        Log::error("TrackList: no pack content to make pattern tiles from");
        return nullptr;
    }
    Packs::AudioPatternSOPtr pattern = createPatternSO(groupName, numberInGroup);
    if (!pattern) return nullptr;
    pattern->patternID = patternID;
    AudioPatternTilePresenter05f* tile = newPresenterAt(gridBL_pos);
    tile->setAudioPattern(pattern);
    return tile;
}

vz::comp::PatternTile* TrackList::createVoicePatternTile(const std::string& fileName, int numberInGroup,
                                                         int patternID) {
    auto pattern = std::make_shared<Packs::AudioPatternSO>();
    pattern->sprite = editor_.voicePatternSprite;
    pattern->patternMark = Constants::TAG_VOICE;
    pattern->packName = Constants::TAG_VOICE;
    pattern->groupName = fileName;
    pattern->patternID = patternID;
    pattern->numberInGroup = numberInGroup;
    AudioPatternTilePresenter05f* tile = newPresenterAt(gridBL_pos);
    tile->setAudioPattern(pattern);
    return tile;
}

}  // namespace orlenti::Vesmira::comp::TrackList
