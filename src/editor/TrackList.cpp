/*
 * Turns a grid of placed pattern tiles into a playable timeline and keeps the marker, the camera
 * and the player's time in step. Dropped tiles are handed to the persistor, and PlayOrPause builds
 * a new timeline from it when it reports a change. The marker's x stands for the play position:
 * playback writes it from the player's frames, and resuming reads it back. The grid's bounds and
 * the bar length tie x, columns and seconds together, so the startup routine has to measure the
 * grid before it sets up the camera and the marker.
 */
#include "editor/TrackList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "editor/AudioPatternTilePresenter05f.h"
#include "editor/ColumnHeader.h"
#include "editor/DashGridRenderer.h"
#include "editor/GridTimelineBuilder.h"
#include "editor/OneShotTilePlayer.h"
#include "editor/PatternPopup.h"
#include "editor/PatternsScroller.h"
#include "editor/PlayPauseButtonMB.h"
#include "editor/TLDragCamera.h"
#include "editor/TileLabel.h"
#include "editor/TrackListEditorMB.h"
#include "editor/TwoStateButtonMB.h"
#include "onboarding/AnalyticsManager.h"
#include "palette/PackInfo.h"
#include "persistence/CompositionPersistor.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Director.h"
#include "platform/audio/Timeline.h"
#include "platform/core/Log.h"
#include "platform/grid/BoxCollider2D.h"
#include "platform/grid/CellGrid.h"
#include "platform/grid/CollisionWorld2D.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/UIPopup.h"
#include "shell/AppSignals.h"
#include "shell/BusyLocker.h"
#include "shell/Util.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;
using vz::comp::CompositionPersistor;
using vz::comp::TrackListEditorMB;

// Set in awake and cleared in onDestroy. Other code, such as TileBar, has to cope with null
// outside that span.
TrackList* TrackList::I = nullptr;

namespace {
// Recordings go to this constant row, while the voice cells are drawn on row trackMaxRow. The two
// have to be equal for a recording to land on its own kind of cell.
constexpr int kVoiceRow = Constants::TRACK_MAX_ROW;

// A collider may sit on a child of the tile, so the search climbs from the hit node to the root
// and gives null when no tile is found.
AudioPatternTilePresenter05f* presenterOf(const Node* n) {
    for (const Node* p = n; p; p = p->parent())
        if (auto* t = p->getComponent<AudioPatternTilePresenter05f>()) return t;
    return nullptr;
}

// Holds the busy lock for a build; released also when the build's routine is stopped early.
struct BusyHold {
    BusyHold() { vz::BusyLocker::lockScreenBusy(); }
    ~BusyHold() { vz::BusyLocker::unlockScreenBusy(); }
    // Not copyable: a copy would unlock a second time for a single lock.
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;
};

// Counts a running build on the grid; the count drops also when the routine is stopped early.
struct BuildCount {
    // A reference to the grid's own counter, so the grid has to outlive the routine that holds
    // this object.
    int& n;
    explicit BuildCount(int& count) : n(count) { ++n; }
    ~BuildCount() { --n; }
    BuildCount(const BuildCount&) = delete;
    BuildCount& operator=(const BuildCount&) = delete;
};
}  // namespace

// ---------------------------------------------------------------------------------- lifecycle

void TrackList::awake() {
    // References that are already set are kept. Each fallback rests on the one before it: the
    // camera gives mcTransform, that gives tlDragCamera, and that gives the marker, so the order
    // of these lines matters.
    I = this;
    if (!mcTransform && mainCamera) mcTransform = &mainCamera->node();
    if (!tlDragCamera && mcTransform) tlDragCamera = mcTransform->getComponent<TLDragCamera>();
    if (!tlDragCameraSelectable && mcTransform)
        tlDragCameraSelectable = mcTransform->getComponent<Selectable>();
    if (!iTransform && tlDragCamera) iTransform = tlDragCamera->indicatorTransform;
    // The tile image is cached by size and not by colour, so the voice colours have to be in place
    // before the first draw.
    voiceDashTile.fill = {1, 0.55f, 0.62f, 0.05f};
    voiceDashTile.dash = {1, 0.55f, 0.62f, 0.22f};
    tileSelector.camera = mainCamera;
}

void TrackList::onEnable() {
    fingerDownId_ = Input::onFingerDown().add([this](Finger& f) { FingerDownHandle(f); });
    // Nothing resumes when the app comes back.
    backgroundId_ = Signals::get<AppSentToBackground>().add([this] {
        if (isPlaying()) Pause();
    });
    // Has to be raised before the call below, which returns at once while the flag is down.
    enabled_ = true;
    bindTransportHandlers();
}

void TrackList::onDisable() {
    Input::onFingerDown().remove(fingerDownId_);
    Signals::get<AppSentToBackground>().remove(backgroundId_);
    // With the flag down a later bindTransportHandlers call does nothing, so the handlers removed
    // below are not added again while disabled.
    enabled_ = false;
    unbindTransportHandlers();
}

// Compares what is bound with what is wanted, and changes handlers only where they differ. That
// makes it cheap enough for update to call each frame, and a director or loop button assigned
// late, or swapped, is picked up there.
void TrackList::bindTransportHandlers() {
    if (!enabled_) return;
    // The old director's handlers go before the new one's are added; otherwise the old player
    // could still drive the marker and the buttons.
    if (boundDirector_ != myDirector) {
        if (boundDirector_)
            for (int id : directorHandlers_) boundDirector_->removeHandler(id);
        directorHandlers_.clear();
        boundDirector_ = myDirector;
        if (myDirector) {
            directorHandlers_.push_back(myDirector->addHandler(Director::Event::Stopped,
                                                               [this](Director&) { MyDirectorOnStopped(); }));
            directorHandlers_.push_back(
                myDirector->addHandler(Director::Event::Played, [this](Director&) { MyDirectorOnPlayed(); }));
            directorHandlers_.push_back(
                myDirector->addHandler(Director::Event::Paused, [this](Director&) { MyDirectorOnPaused(); }));
        }
    }
    if (boundLoopButton_ != loopButton) {
        if (boundLoopButton_ && boundLoopButton_->selfButton)
            boundLoopButton_->selfButton->onClick.remove(loopClickId_);
        boundLoopButton_ = loopButton;
        // Cleared first, so a button without a selfButton does not leave the id of the previous
        // button behind.
        loopClickId_ = 0;
        if (loopButton && loopButton->selfButton)
            loopClickId_ = loopButton->selfButton->onClick.add([this] { toggleDirectorLoop(); });
    }
}

void TrackList::unbindTransportHandlers() {
    if (boundDirector_)
        for (int id : directorHandlers_) boundDirector_->removeHandler(id);
    directorHandlers_.clear();
    boundDirector_ = nullptr;
    if (boundLoopButton_ && boundLoopButton_->selfButton)
        boundLoopButton_->selfButton->onClick.remove(loopClickId_);
    boundLoopButton_ = nullptr;
    loopClickId_ = 0;
}

void TrackList::onDestroy() {
    if (I == this) I = nullptr;
}

void TrackList::start() {
    // The link is made here and once more a frame later in gridStartRoutine, which catches a
    // persistor that does not exist yet at this point.
    if (auto* cp = persistor()) cp->grid = this;
    startRoutine(gridStartRoutine());
}

// Startup is spread over frames in a fixed order: the grid component, then its cells and bounds,
// then the camera limits and the marker, which are computed from those bounds. startupDone_ is
// raised after all of that.
Routine TrackList::gridStartRoutine() {
    dashGrid = node().addComponent<CellGrid>();
    co_await NextFrame{};

    if (auto* cp = persistor()) {
        cp->grid = this;
        cp->onTrackListChangeHandle = [this] { startClearAllButtonRenderCheck(); };
    }
    dashGridRenderer = node().addComponent<DashGridRenderer>();
    dashGridRenderer->grid = dashGrid;
    // The renderer gets the addresses of this object's own tiles, so they have to stay in place
    // for as long as it draws.
    dashGridRenderer->tiles = {nullptr, &dashTile, &voiceDashTile};
    // trackMaxCol and trackMaxRow are the last valid indexes, hence the + 1 for the size.
    dashGrid->setSize({trackMaxCol + 1, trackMaxRow + 1, 1});
    // The first fill covers the whole grid and the second overwrites all rows but the top one.
    // With trackMaxRow at 4, rows 0 to 3 end up as DASH_TILE and row 4 stays VOICE_DASH_TILE.
    // Swapping the two calls would turn every row into a voice row.
    dashGrid->boxFill(VOICE_DASH_TILE, {0, 0, 0}, {trackMaxCol, trackMaxRow, 0});
    dashGrid->boxFill(DASH_TILE, {0, 0, 0}, {trackMaxCol, trackMaxRow - 1, 0});
    preparePresentersGrid();
    co_await NextFrame{};

    // Needs gridBL_pos and gridTR_pos from preparePresentersGrid, and moves the camera to its
    // start position.
    computeCameraLimits();
    // The play position's origin: its start x, the grid's top edge.
    if (iTransform) {
        const Vec3 p = iTransform->worldPosition();
        initialIndicatorPos = {p.x, gridTR_pos.y, p.z};
        iTransform->setWorldPosition(initialIndicatorPos);
    } else {
        initialIndicatorPos = {gridBL_pos.x, gridTR_pos.y, 0};
    }
    initialIndicatotPosX = initialIndicatorPos.x;
    initialIndicatotPosY = initialIndicatorPos.y;
    initialIndicatotPosZ = initialIndicatorPos.z;
    // One hundredth of the grid's width; moveIndicatorToTimePosition multiplies it by a percentage
    // of the total time.
    onePercentX = (gridTR_pos.x - gridBL_pos.x) / 100;
    recalculateTimeFromIndicatorPosition();
    startupDone_ = true;
    co_await NextFrame{};
}

// Cell centres are pushed out by half a cell to get the outer corners: with cells 2 wide and the
// first centre at x = 1, the left edge is at 0. The template gets the cell width here, before
// tiles are made from it.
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
    // Runs before the follow step, so a newly assigned director has its handlers from the first
    // frame in which it is followed.
    bindTransportHandlers();
    if (isPlaying()) followPlayback();
}

// The marker moves in every case, while the camera follows only when neither the user nor the
// editor is moving it. The time is read from the marker once more at the end, so that
// indicatorTimePos fits the place where the marker is after the camera has moved.
void TrackList::followPlayback() {
    moveIndicatorToTimePosition();
    const bool dragging = tlDragCameraSelectable && tlDragCameraSelectable->isSelected();
    const bool cameraMoving = TrackListEditorMB::I && TrackListEditorMB::I->cameraIsMoving();
    if (dragging || cameraMoving) return;
    moveCameraToIndicatorPosition();
    fixCameraPosition();
    recalculateTimeFromIndicatorPosition();
}

void TrackList::lateUpdate() {
    // The callback may be unset, so it is tested before it is called. The tile is resized before
    // the finger is looked at, so the last frame of a recording still counts towards its length.
    if (isVoiceRecording && isVoiceRecording()) {
        refreshCurrentVoicePatternSizeToIndicatorPos();
        // A recording lasts as long as the primary touch stays down.
        Finger* primary = Input::finger(0);
        if (primary && primary->up && stopVoiceRecording) stopVoiceRecording();
    }
    // Comes last, so the headers use the camera position that update and a stopped recording have
    // left.
    placeHeaderContainer();
}

// ---------------------------------------------------------------------------------- cells

Vec3 TrackList::worldOfScreen(Vec2 screenPx) const {
    ScreenDepth depth;
    return depth.convert(screenPx, mainCamera);
}

Vec3i TrackList::getGridPosByScreenPosition(Vec2 screenPosition) const {
    // Before the grid exists the answer is cell (0, 0, 0), the same as for the real first cell.
    if (!dashGrid) return {};
    return dashGrid->worldToCell(worldOfScreen(screenPosition));
}

Vec3i TrackList::getGridPosByFinger(const Finger& finger) const {
    return getGridPosByScreenPosition(finger.screenPosition);
}

int TrackList::tileLengthInCells(const AudioPatternTilePresenter05f& presenter) const {
    // A presenter without a length counts as one second. The length in bars is then rounded to the
    // nearest whole number: with 1600 ms bars, 3.2 s gives 2 cells, while 0.4 s is 0.25 bars,
    // rounds to 0 and is raised to 1.
    const double d = presenter.loopLengthSeconds() > 0 ? presenter.loopLengthSeconds() : 1.0;
    const double bars = d * 1000.0 / barLengthMs;
    // A loop shorter than half a bar still takes its own cell (it is drawn one cell wide).
    return std::max(1, static_cast<int>(std::nearbyint(bars)));
}

// Asks the persistor's records and not the scene, so a tile that is being dragged or was not
// dropped yet is not expected here. Null stands for no persistor, no tile, or a tile of another
// type.
AudioPatternTilePresenter05f* TrackList::presenterAt(Vec3i pos) const {
    auto* cp = persistor();
    return cp ? dynamic_cast<AudioPatternTilePresenter05f*>(cp->getPresenterAtGridPos(pos)) : nullptr;
}

// Looks at the direct children of the grid's node, whether or not the persistor holds them. The
// result is a separate list, so a caller can destroy the tiles while going through it.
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
        // Canvas y grows upwards and screen y downwards: the window starts at the top bar's lower
        // edge (yMin) and ends at the bottom bar's upper edge (yMax).
        const Rect t = topRectUI->worldRect(), b = bottomRectUI->worldRect();
        windowTop_ = RenderSystem::canvasToScreen({0, t.yMin()}).y;
        windowBottom_ = RenderSystem::canvasToScreen({0, b.yMax()}).y;
    }
    top = windowTop_;
    bottom = windowBottom_;
    // False also when the two bars meet or overlap; callers then leave out the window test and
    // draw.
    return bottom > top;
}

// Makes a tile in the scene only. It takes a cell when dropPatternLogic gives it one.
AudioPatternTilePresenter05f* TrackList::newPresenterAt(Vec3 p) const {
    return presenterTemplate.instantiate(
        p, dashGrid ? &dashGrid->node() : &const_cast<TrackList*>(this)->node());
}

// ---------------------------------------------------------------------------------- editing

bool TrackList::canDrop(AudioPatternTilePresenter05f* presenter, Vec3i pos) {
    if (!presenter || !dashGrid) return false;
    if (pos.x < 0 || pos.x > trackMaxCol || pos.y < 0 || pos.y > trackMaxRow) return false;
    const int n = tileLengthInCells(*presenter);
    // The probe runs from the centre of the first cell to the centre of the last one. A 3-cell
    // tile at column 4 tests from the centre of 4 to the centre of 6, so neighbours that merely
    // touch its outer edges are not hit.
    const Vec3 a = dashGrid->getCellCenterWorld({pos.x, pos.y, 0});
    const Vec3 e = dashGrid->getCellCenterWorld({pos.x + n - 1, pos.y, 0});
    BoxCollider2D* own = presenter->patternCollider;
    // The tile's own collider is switched off during the test, since it would otherwise block its
    // own drop. Its former state is put back, so a collider that was off stays off.
    const bool wasOn = own && own->enabled();
    if (own) own->setEnabled(false);
    BoxCollider2D* hit = CollisionWorld2D::main().overlapArea(a.xy(), e.xy());
    if (own) own->setEnabled(wasOn);
    return hit == nullptr;
}

// Does no test of its own, so callers that need a free cell have to ask canDrop first. changeDB is
// passed to the persistor and also decides whether the DropPattern signal goes out.
void TrackList::dropPatternLogic(AudioPatternTilePresenter05f* presenter, Vec3i gridPos, bool changeDB) {
    if (!presenter) return;
    if (auto* cp = persistor()) cp->setPresenterAtGridPos(presenter, gridPos, changeDB);
    Node& n = presenter->node();
    if (dashGrid) {
        // The parent is changed first, so that the world position set next is the one that
        // remains.
        if (n.parent() != &dashGrid->node()) n.setParent(&dashGrid->node());
        n.setWorldPosition(dashGrid->getCellCenterWorld(gridPos));
    }
    presenter->setGridPos(gridPos);
    presenter->setWasAlreadySuccesfullyDropped(true);
    presenter->calculatePlayIndicatorPosition();
    if (changeDB) Signals::get<vz::DropPattern>().dispatch();
}

void TrackList::dropPatternLogic(vz::comp::PatternTile* tile, Vec3i gridPos, bool changeDB) {
    auto* presenter = dynamic_cast<AudioPatternTilePresenter05f*>(tile);
    // A tile of another type, or null, is logged and left untouched.
    if (!presenter) {
        Log::error("TrackList: dropPatternLogic got a tile that is not a pattern tile");
        return;
    }
    dropPatternLogic(presenter, gridPos, changeDB);
}

// Undoes a failed drag. beginDragLogic took a placed tile out of the persistor but left its
// gridPos alone, so dropping it on that cell restores it. A tile that was never placed has nowhere
// to return to and is destroyed.
void TrackList::returnPatternLogic(AudioPatternTilePresenter05f* presenter) {
    if (!presenter) return;
    if (presenter->wasAlreadySuccesfullyDropped())
        dropPatternLogic(presenter, presenter->gridPos(), true);
    else
        presenter->node().destroy();
}

void TrackList::tryDropPatternLogic(Finger& finger, AudioPatternTilePresenter05f* presenter) {
    // Done before the drop is judged, so the drag count goes down on both outcomes.
    removeFromDragging();
    vz::AnalyticsManager::LogFirstTryMovePattern();
    if (auto* editor = TrackListEditorMB::I) editor->lastUsedAPSO = presenter->audioPattern();
    const Vec3i cell = dashGrid ? dashGrid->worldToCell(presenter->node().worldPosition()) : Vec3i{};
    if (!canDrop(presenter, cell)) {
        returnPatternLogic(presenter);
        return;
    }
    dropPatternLogic(presenter, cell, true);
    vz::AnalyticsManager::LogFirstMovePattern();
    // During playback this starts a rebuild if the persistor reports a change. Without such a
    // report the same call would pause.
    if (isPlaying()) PlayOrPause(false);
}

// The same finger may have selected the camera drag in FingerDownHandle, so that is released
// first. A placed tile is then pulled from the persistor, which leaves its cell open for the drop
// to come.
void TrackList::beginDragLogic(Finger& finger, AudioPatternTilePresenter05f* presenter) {
    if (tlDragCameraSelectable) tlDragCameraSelectable->deselect();
    if (presenter->wasAlreadySuccesfullyDropped())
        if (auto* cp = persistor()) cp->pullPresenterAtGridPos(presenter->gridPos());
    presenter->StartDragFromCode(finger);
}

AudioPatternTilePresenter05f* TrackList::CreateNewPatternInTrackList(const Packs::AudioPatternSOPtr& pattern,
                                                                     const std::string& numberText,
                                                                     const std::string& markText,
                                                                     Finger& finger) {
    // A pattern without a clip is treated as one second long.
    const float len =
        pattern && pattern->audioClip ? static_cast<float>(pattern->audioClip->lengthSeconds()) : 1.f;
    const float d = vz::Util::roundAudioLength(len);
    // A quarter of the length in bars, used as a shift to the left in world units: 3.2 s with 1600
    // ms bars is 2 bars, so the tile starts 0.5 left of the finger and 1 above it.
    const float w = d * 1000.f / static_cast<float>(barLengthMs) * 0.25f;
    const Vec3 under = worldOfScreen(finger.screenPosition);
    AudioPatternTilePresenter05f* tile = newPresenterAt({under.x - w, under.y + 1, under.z + 1});
    tile->setAudioPattern(pattern);
    if (tile->patternNumberLabel) tile->patternNumberLabel->text = numberText;
    if (tile->patternNameLabel) tile->patternNameLabel->text = markText;
    tile->StartDragFromCode(finger);
    return tile;
}

void TrackList::addToDragging() {
    // Scrolling is switched off for the first drag only; further fingers just raise the count.
    if (_draggingFromPaletteCount == 0 && patternsScroller) patternsScroller->disableScrolling();
    ++_draggingFromPaletteCount;
    onDraggingCountChanged.dispatch(_draggingFromPaletteCount);
}

void TrackList::removeFromDragging() {
    const int old = _draggingFromPaletteCount;
    setDraggingFromPaletteCount(old - 1);
    // Tested against the old count: when two drags run, the first to end sees 2 and leaves
    // scrolling off, the second sees 1 and switches it on.
    if (old <= 1 && patternsScroller) patternsScroller->enableScrolling();
    onDraggingCountChanged.dispatch(_draggingFromPaletteCount);
}

// Drops the count to zero whatever drags were counted, and tells the listeners as a normal end of
// a drag does.
void TrackList::forceEnablingPatternsScroller() {
    setDraggingFromPaletteCount(0);
    if (patternsScroller) patternsScroller->enableScrolling();
    onDraggingCountChanged.dispatch(_draggingFromPaletteCount);
}

// The popup and its PatternPopup part are set and cleared together, so the one never belongs to
// another popup than the other.
void TrackList::setUiPatternPopup(UIPopup* popup) {
    _uiPatternPopup = popup;
    patternPopup = popup ? popup->node().getComponentInChildren<PatternPopup>(true) : nullptr;
}

void TrackList::showPatternPopup(Finger& finger, AudioPatternTilePresenter05f* presenter) {
    // _uiPatternPopup doubles as the sign that a popup is open. It blocks a second one until
    // PatternPopupHideCallback clears it.
    if (isPlaying() || _uiPatternPopup) return;
    UIPopup* popup = PopupManager::get("PatternPopup");
    if (!popup) return;
    setUiPatternPopup(popup);
    if (!patternPopup) {
        Log::error("TrackList: the popup \"PatternPopup\" has no PatternPopup part");
        setUiPatternPopup(nullptr);
        return;
    }
    // Target and actions are in place before show(). The actions capture this grid, so it has to
    // live as long as they can be clicked.
    patternPopup->setTarget(finger.screenPosition, presenter);
    patternPopup->setActions([this] { playPattern(); }, [this] { duplicatePattern(); },
                             [this] { removePattern(); });
    popup->show();
}

// The tile is asked for at the moment of the click, and the popup is hidden even when there is no
// tile left to play.
void TrackList::playPattern() {
    AudioPatternTilePresenter05f* tile = patternPopup ? patternPopup->presenter() : nullptr;
    auto* editor = TrackListEditorMB::I;
    if (tile && editor && editor->oneShotPlayingIndicator) editor->oneShotPlayingIndicator->Play(tile);
    if (_uiPatternPopup) _uiPatternPopup->hide();
}

void TrackList::duplicatePattern() {
    AudioPatternTilePresenter05f* tile = patternPopup ? patternPopup->presenter() : nullptr;
    if (tile) {
        const Vec3 p = tile->node().worldPosition();
        // The copy floats slightly up and to the right of the tile, one unit nearer in z, and is
        // not recorded in the persistor. Both tiles are given the same pattern object, and a voice
        // copy starts loading its own clip.
        AudioPatternTilePresenter05f* copy = newPresenterAt({p.x + 0.3f, p.y + 0.3f, p.z - 1});
        copy->setAudioPattern(tile->audioPattern());
        if (copy->isVoice()) copy->startRoutine(copy->reloadAudioClip());
    }
    if (_uiPatternPopup) _uiPatternPopup->hide();
}

void TrackList::removePattern() {
    AudioPatternTilePresenter05f* tile = patternPopup ? patternPopup->presenter() : nullptr;
    if (tile) {
        auto* cp = persistor();
        // The persistor may remove the tile only if it holds this very tile at that cell. A
        // floating tile can carry a cell in which another tile sits, and that one must survive.
        if (tile->wasAlreadySuccesfullyDropped() && cp && presenterAt(tile->gridPos()) == tile) {
            cp->destroyPresenterAtGridPos(tile->gridPos(), true);
            // Makes the next PlayOrPause build a new timeline, without the removed pattern.
            cp->trackListWasChanged(true);
        } else {
            tile->node().destroy();
        }
    }
    if (_uiPatternPopup) _uiPatternPopup->hide();
}

void TrackList::PatternPopupHideCallback() { setUiPatternPopup(nullptr); }

void TrackList::confirmClearTrackList() {
    // Playback, and a recording if one runs, ends before the question is shown. Nothing is cleared
    // here.
    Pause();
    PopupManager::showPopup("ClearTrackListConfirmationPopup");
}

void TrackList::clearNotInGridPresenters() {
    // Destroys each tile still alive under the grid's node without telling the persistor. Nodes
    // that are already destroyed were left out by allPresenters.
    for (AudioPatternTilePresenter05f* t : allPresenters()) t->node().destroy();
}

// The lambda captures nothing, so its routine does not depend on the temporary lambda, which is
// gone after this statement.
void TrackList::startClearAllButtonRenderCheck() {
    // Waits one frame; the clear-all button keeps the look the scene gives it.
    startRoutine([]() -> Routine { co_await NextFrame{}; }());
}

// ---------------------------------------------------------------------------------- voice row

AudioPatternTilePresenter05f* TrackList::getPresenterIntersectedByCellAt(Vec3i pos) const {
    if (!dashGrid) return nullptr;
    // The probe reaches from this cell's centre to the centre of the next one, so a tile that
    // begins in the next column is found too.
    const Vec3 a = dashGrid->getCellCenterWorld({pos.x, pos.y, 0});
    const Vec3 b = dashGrid->getCellCenterWorld({pos.x + 1, pos.y, 0});
    BoxCollider2D* hit = CollisionWorld2D::main().overlapArea(a.xy(), b.xy());
    return hit ? presenterOf(&hit->node()) : nullptr;
}

void TrackList::removeVoicePresenterAtColIfAny(int col) {
    AudioPatternTilePresenter05f* tile = getPresenterIntersectedByCellAt({col, kVoiceRow, 0});
    if (!tile) return;
    auto* cp = persistor();
    // As in removePattern, the persistor is asked to destroy only the tile it really holds at that
    // cell.
    if (cp && presenterAt(tile->gridPos()) == tile)
        cp->destroyPresenterAtGridPos(tile->gridPos(), true);
    else
        tile->node().destroy();  // an unplaced tile floating over the cell
}

bool TrackList::createCurrentVoiceRecordPresenterAtCol(int col, const std::string& fileName) {
    // The cell is cleared before the new tile is made, and it stays cleared if making one fails.
    removeVoicePresenterAtColIfAny(col);
    auto* cp = persistor();
    vz::comp::PatternTile* tile =
        cp ? cp->createNewVoicePresenterAtPos({col, kVoiceRow, 0}, fileName) : nullptr;
    // Reset to null on failure, so later calls do not work on the tile of an earlier recording.
    currentVoiceRecordPresenterNode = tile ? &tile->node() : nullptr;
    return tile != nullptr;
}

AudioPatternTilePresenter05f* TrackList::currentVoiceRecordPresenter() const {
    // Looked up through the node on each call; callers have to expect null when there is no
    // recording tile.
    Node* n = currentVoiceRecordPresenterNode.get();
    return n ? n->getComponent<AudioPatternTilePresenter05f>() : nullptr;
}

Routine TrackList::reinitCurrentVoiceRecordPresenterRoutine() {
    // The clip is loaded before the list is marked as changed, so a rebuild caused by that mark
    // finds the new sound.
    if (AudioPatternTilePresenter05f* tile = currentVoiceRecordPresenter()) co_await tile->reloadAudioClip();
    if (auto* cp = persistor()) cp->trackListWasChanged(true);
}

void TrackList::cancelVoiceRecording() {
    AudioPatternTilePresenter05f* tile = currentVoiceRecordPresenter();
    auto* cp = persistor();
    if (tile && cp) cp->destroyPresenterAtGridPos(tile->gridPos(), true);
}

void TrackList::refreshCurrentVoicePatternSizeToIndicatorPos() {
    AudioPatternTilePresenter05f* tile = currentVoiceRecordPresenter();
    if (!tile) return;
    const float t = indicatorTimePos;
    const float b = static_cast<float>(barLengthMs) / 1000.f;
    // The length runs from the tile's first column to the marker: with 1.6 s bars, a tile at
    // column 2 and the marker at 4.0 s, it is 4.0 - 3.2 = 0.8 s. The lower limit keeps it above
    // zero when the marker is at or before the start.
    tile->refresh(
        std::clamp(t - b * static_cast<float>(tile->gridPos().x), 0.001f, totalTrackListLengthSeconds));
    const int c = static_cast<int>(std::floor(t / b));
    curIndicatorCol = c;
    // What follows runs once per column the marker enters, not once per frame.
    if (c == prevIndicatorCol) return;
    prevIndicatorCol = c;
    AudioPatternTilePresenter05f* other = presenterAt({c, kVoiceRow, 0});
    // A growing recording replaces the voice tiles it runs into. The test against its own tile is
    // needed because the marker starts out in the recording's own column.
    if (other && other != tile)
        if (auto* cp = persistor()) cp->destroyPresenterAtGridPos({c, kVoiceRow, 0}, true);
}

// ---------------------------------------------------------------------------------- review counter

void TrackList::commitReadyToReviewCounter(int patternsCount, bool forceOverwrite) {
    // Keeps the highest count seen: after 5, a count of 3 leaves 5 in place unless forceOverwrite
    // is set, which stores 3.
    maxPatternsCountInCompositionAtThisPackVisit =
        forceOverwrite ? patternsCount
                       : std::max(maxPatternsCountInCompositionAtThisPackVisit, patternsCount);
}

bool TrackList::userIsAbleToReview() const {
    return maxPatternsCountInCompositionAtThisPackVisit >=
           Constants::MIN_PATTERNS_COUNT_IN_COMPISITION_TO_ACCESS_REVIEW;
}

// ---------------------------------------------------------------------------------- camera

Rect TrackList::uiWorldRect(Node* uiNode) const {
    if (!uiNode || !mainCamera) return {};
    const Rect c = uiNode->worldRect();  // canvas units, y up
    // Both corners are converted one by one, and min and fabs then put them in order, since the
    // vertical axis turns over on the way through screen pixels. The result depends on where the
    // camera is at that moment.
    const Vec2 lo = mainCamera->screenToWorld(RenderSystem::canvasToScreen({c.xMin(), c.yMin()}));
    const Vec2 hi = mainCamera->screenToWorld(RenderSystem::canvasToScreen({c.xMax(), c.yMax()}));
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)};
}

void TrackList::computeCameraLimits() {
    // A header is made just to measure its height and is destroyed again at once.
    ColumnHeader* probe = columnHeaderTemplate.instantiate({0, 0, 0}, nullptr);
    const float h = probe->backgroundHeight();
    headerDeltaY = h;
    probe->node().destroy();
    if (!mcTransform) {
        Log::error("TrackList: no camera to compute the view limits with");
        return;
    }
    // With the camera at the origin, the rectangles measured below are offsets from the camera's
    // centre. From any other place its own position would slip into the limits.
    mcTransform->setWorldPosition({0, 0, 0});
    const Rect top = uiWorldRect(topButtonsUI);
    const Rect bottom = uiWorldRect(bottomRectUI);
    const float hw = top.w / 2;
    const float yb = bottom.yMax();
    const float yt = top.yMin();
    // The limits let the view stop at the grid's edges: with a grid from x = 0 to 40 and a half
    // width of 5, the camera may go from 5 to 35. At the bottom, the grid's lower edge meets the
    // upper edge of the bottom bar.
    cameraBL = {gridBL_pos.x + hw, gridBL_pos.y - yb, gridBL_pos.z - 10};
    // At the top, room for a header of height h stays free below the top bar: with the bar's edge
    // at 4, h at 0.5 and the grid's top at 8, the limit is 8 - 3.5 = 4.5.
    cameraTR = {gridTR_pos.x - hw, gridTR_pos.y - (yt - h), gridTR_pos.z - 10};
    cameraTL = {cameraBL.x, cameraTR.y, cameraBL.z};
    mcTransform->setWorldPosition(cameraTL);
}

Vec3 TrackList::getCameraClampedPosition(Vec3 p) const {
    // If the grid is smaller than the view, cameraTR lies below cameraBL. std::clamp needs its
    // bounds in order, so the upper one is raised and the camera rests at cameraBL.
    return {std::clamp(p.x, cameraBL.x, std::max(cameraBL.x, cameraTR.x)),
            std::clamp(p.y, cameraBL.y, std::max(cameraBL.y, cameraTR.y)), p.z};
}

void TrackList::fixCameraPosition() {
    if (mcTransform) mcTransform->setWorldPosition(getCameraClampedPosition(mcTransform->worldPosition()));
}

bool TrackList::isCameraInBounds(Vec3 p) const {
    const Vec3 c = getCameraClampedPosition(p);
    const float dx = p.x - c.x, dy = p.y - c.y;
    // Compares squared distances, so up to 0.1 units outside the limits still counts as inside.
    return dx * dx + dy * dy < 0.01f;
}

Vec3 TrackList::getIndicatorClampedPosition(Vec3 p) const {
    return {std::clamp(p.x, gridBL_pos.x, gridTR_pos.x), p.y, p.z};
}

void TrackList::fixIndicatorPosition() {
    if (iTransform) iTransform->setWorldPosition(getIndicatorClampedPosition(iTransform->worldPosition()));
}

bool TrackList::isIndicatorInBounds() const {
    if (!iTransform) return false;
    const float x = iTransform->worldPosition().x;
    // Both comparisons are strict: a marker exactly at its start or at the right edge is not in
    // bounds.
    return x > initialIndicatorPos.x && x < gridTR_pos.x;
}

void TrackList::fixCameraPositionAndSeek() {
    // The player receives the time stored before the camera was corrected. The marker is then put
    // back on its line, with x held between its start and the camera's right limit, and
    // indicatorTimePos is read from it last.
    const float t = indicatorTimePos;
    fixCameraPosition();
    if (isPlaying()) myDirector->setTime(t);
    if (iTransform) {
        const float x = std::clamp(iTransform->worldPosition().x, initialIndicatorPos.x,
                                   std::max(initialIndicatorPos.x, cameraTR.x));
        iTransform->setWorldPosition({x, initialIndicatorPos.y, initialIndicatorPos.z});
    }
    recalculateTimeFromIndicatorPosition();
}

void TrackList::moveCameraToIndicatorPosition() {
    if (!mcTransform || !iTransform) return;
    Vec3 p = mcTransform->worldPosition();
    // Only x follows, so the row the user scrolled to stays in view. The result may lie outside
    // the limits, which is why callers run fixCameraPosition next.
    p.x = iTransform->worldPosition().x;
    mcTransform->setWorldPosition(p);
}

void TrackList::FingerDownHandle(Finger& finger) {
    // Tiles get the finger first. The camera drag is selected as well unless the touch began on
    // the interface, and beginDragLogic releases it if a tile is dragged.
    tileSelector.selectWithFinger(finger);
    if (!finger.startedOverGui && tlDragCameraSelectable) tlDragCameraSelectable->select(finger);
}

// ---------------------------------------------------------------------------------- play position

void TrackList::setPackBarLength(int barLengthMilliseconds) {
    // Zero and negative lengths are replaced, because the bar length is a divisor in the column
    // and tile length calculations.
    barLengthMs = barLengthMilliseconds > 0 ? barLengthMilliseconds : 1600;
    const int cols = dashGrid ? dashGrid->cols() : Constants::TRACK_COLS_COUNT;
    // 50 columns of 1600 ms make 80 s, and one percent of that is 0.8 s.
    totalTrackListLengthSeconds = static_cast<float>(cols) * static_cast<float>(barLengthMs) / 1000.f;
    onePercentTimeSeconds = totalTrackListLengthSeconds / 100;
    placed_.valid = false;  // the marker now stands for another time
}

namespace {
// The editor screen's current pack content, or null.
Packs::PatternsPackSO* currentPackContent() {
    vz::so::PackInfo* info = TrackListEditorMB::I ? TrackListEditorMB::I->currentPackInfo() : nullptr;
    return info ? info->pack.get() : nullptr;
}
}  // namespace

Routine TrackList::initPackRelatedThingsRoutine() {
    for (;;) {
        const bool present = currentPackContent() != nullptr;
        // The pack has to be there both before and after this wait. It is fetched again
        // afterwards, since a pointer kept over the frame could be out of date.
        co_await NextFrame{};
        if (!present) continue;
        if (Packs::PatternsPackSO* pack = currentPackContent()) {
            setPackBarLength(pack->barLength);
            co_return;
        }
    }
}

float TrackList::getIndicatorTimeFromPos(float x) const {
    const float w = gridTR_pos.x - gridBL_pos.x;
    // A straight mapping of the grid's width to the total length: with 50 units for 80 s, a marker
    // 10 units from its start gives 16 s. Left of the start the time is negative, and without a
    // measured grid it is 0.
    return w > 0 ? totalTrackListLengthSeconds * (x - initialIndicatorPos.x) / w : 0;
}

void TrackList::recalculateTimeFromIndicatorPosition() {
    if (iTransform) indicatorTimePos = getIndicatorTimeFromPos(iTransform->worldPosition().x);
}

void TrackList::moveIndicatorToTimePosition() {
    if (!iTransform) return;
    const Frames at = myDirector ? myDirector->timeFrames() : Frames(0);
    const double time = at.seconds();
    // The inverse of getIndicatorTimeFromPos: 16 s at 0.8 s per percent is 20 percent, and at 0.5
    // units per percent that is 10 units. Without a director the marker goes to its start.
    const float x = initialIndicatorPos.x + onePercentX * static_cast<float>(time / onePercentTimeSeconds);
    iTransform->setWorldPosition({x, initialIndicatorPos.y, initialIndicatorPos.z});
    // The x is read back from the node and not taken from the value just set, because
    // indicatorPlayerFrames compares it exactly with what the node returns later.
    placed_ = {true, iTransform->worldPosition().x, at, totalTrackListLengthSeconds};
    recalculateTimeFromIndicatorPosition();
}

Frames TrackList::barFrames() const { return GridTimelineBuilder::barFrames(barLengthMs); }

Frames TrackList::indicatorPlayerFrames() const {
    if (!iTransform) return Frames(0);
    const float x = iTransform->worldPosition().x;
    // The marker's x is the player's time rounded to a float: resuming from that rounding would
    // repeat or skip a few samples, so an untouched marker gives back the exact frame.
    if (placed_.valid && placed_.x == x && placed_.totalSeconds == totalTrackListLengthSeconds)
        return placed_.frames;
    // A moved marker is converted from its x; positions left of the start become frame 0.
    return Frames::fromSeconds(std::max(0.f, getIndicatorTimeFromPos(x)));
}

int TrackList::getIndicatorCol() const {
    // The column that contains the marker: 4.0 s with 1.6 s bars is 2.5 bars, so column 2.
    return static_cast<int>(std::floor(indicatorTimePos / (static_cast<double>(barLengthMs) / 1000.0)));
}

int TrackList::getIndicatorNearestCol() const {
    // The default rounding mode sends halves to the even neighbour.
    return static_cast<int>(std::nearbyint(indicatorTimePos / (static_cast<double>(barLengthMs) / 1000.0)));
}

int TrackList::getIndicatorToRightSideCol() const {
    // Adding just under a half before rounding gives the next column edge, while a marker on an
    // edge stays there: 2.0 bars becomes 2.49999 and gives 2, 2.1 becomes 2.59999 and gives 3.
    return static_cast<int>(
        std::nearbyint(indicatorTimePos / (static_cast<double>(barLengthMs) / 1000.0) + 0.49999));
}

bool TrackList::isIndicatorAtStartPos() const {
    // Without a marker there is nothing to bring back, so this counts as being at the start and
    // MyDirectorOnStopped does not seek.
    if (!iTransform) return true;
    const Vec3 p = iTransform->worldPosition() - initialIndicatorPos;
    return std::fabs(p.x) < 0.00001f && std::fabs(p.y) < 0.00001f && std::fabs(p.z) < 0.00001f;
}

// ---------------------------------------------------------------------------------- transport

bool TrackList::isPlaying() const { return myDirector && myDirector->isPlaying(); }

bool TrackList::isBuildingTimeline() const { return buildsRunning_ > 0; }

void TrackList::PlayOrPause(bool forceRegeneration) {
    recalculateTimeFromIndicatorPosition();
    if (!myDirector) {
        Log::error("TrackList: no timeline player");
        return;
    }
    auto* cp = persistor();
    // Any of the three leads to a new timeline: none exists yet, the caller insists, or the
    // persistor reports a change. This comes before the play state is looked at, so an edit during
    // playback rebuilds instead of pausing.
    if (!myDirector->hasTimeline() || forceRegeneration || (cp && cp->trackListWasChanged())) {
        // One build at a time: a request while one reads the grid is covered by it.
        if (!isBuildingTimeline()) startRoutine(GenerateTimelineFromArrayAndPlay());
        return;
    }
    if (myDirector->isPlaying()) {
        Pause();
    } else {
        // The marker may have been moved while the player was paused, so its place decides where
        // playback goes on.
        myDirector->setTimeFrames(indicatorPlayerFrames());
        myDirector->play();
    }
}

Routine TrackList::GenerateTimelineFromArrayAndPlay() {
    // The resume point is taken before the build, which is spread over many frames.
    const Frames t0 = indicatorPlayerFrames();
    co_await regenarateTimelineRoutine(false);
    if (myDirector) {
        // A transport that played on during the build goes on from where it is now: the new
        // timeline takes over without a jump back.
        if (!myDirector->isPlaying()) myDirector->setTimeFrames(t0);
        myDirector->play();
    }
    co_await NextFrame{};
}

Routine TrackList::regenarateTimelineRoutine(bool prepareVoiceRecording) {
    // Both guards live in the routine's frame, so the screen stays locked and the build counted
    // across all the waits below.
    BusyHold busy;
    BuildCount building(buildsRunning_);
    GridTimelineBuilder builder(barLengthMs, prepareVoiceRecording);
    // Each row waits two frames and the end one more, so 5 rows take 11 frames. This keeps a large
    // grid from stalling a single frame.
    for (int r = 0; r <= trackMaxRow; ++r) {
        const int track = builder.addRowTrack();
        if (myDirector) {
            // A row without an audio output is reported, but its track is still filled, so track
            // numbers and rows stay in step.
            if (static_cast<size_t>(r) < audioSources.size())
                myDirector->setBinding(track, audioSources[r]);
            else
                Log::error("TrackList: no audio output for row " + std::to_string(r));
        }
        co_await NextFrame{};
        // The persistor is fetched again after each wait instead of being kept in a variable for
        // the whole build.
        if (auto* cp = persistor()) builder.fillRow(*cp, r, track);
        co_await NextFrame{};
    }
    // Read before setDirectorLoop can change it. The button's state counts if there is a button,
    // otherwise the player's wrap mode.
    preRecordLoopState =
        loopButton ? loopButton->state : (myDirector && myDirector->wrapMode() == Director::WrapMode::Loop);
    std::shared_ptr<Timeline> timeline = builder.finish(trackMaxCol + 1);
    if (prepareVoiceRecording) {
        if (preRecordLoopState) setDirectorLoop(false);  // preRecordLoopState keeps the setting to return to
    } else {
        setDirectorLoop(preRecordLoopState);
    }
    if (myDirector) myDirector->setTimeline(timeline);
    co_await NextFrame{};
    // Cleared once the new timeline is with the player, so the next PlayOrPause can pause or
    // resume without another build.
    if (auto* cp = persistor()) cp->trackListWasChanged(false);
    commitReadyToReviewCounter(builder.count(), false);
}

void TrackList::Pause() {
    if (isVoiceRecording && isVoiceRecording() && stopVoiceRecording) stopVoiceRecording();
    if (!myDirector) return;
    // Remembered before the pause, because afterwards the player no longer tells. Pausing an idle
    // player must not move a marker that the user has placed.
    const bool wasPlaying = myDirector->isPlaying();
    myDirector->pause();
    // The last follow placed the marker a frame's worth before the paused position.
    if (wasPlaying) followPlayback();
}

void TrackList::Stop() {
    Pause();
    // The marker goes to its start before stop(): MyDirectorOnStopped would otherwise find it
    // elsewhere and seek to a column. Once the player has stopped, marker and camera are set from
    // its time.
    if (iTransform) iTransform->setWorldPosition(initialIndicatorPos);
    if (myDirector) myDirector->stop();
    moveIndicatorToTimePosition();
    moveCameraToIndicatorPosition();
    fixCameraPosition();
}

void TrackList::PlayX(float speed) {
    if (!myDirector) return;
    // The speed is set after the graph is rebuilt and before playback begins.
    myDirector->rebuildGraph();
    myDirector->setSpeed(speed);
    myDirector->play();
}

// Keeps the player's wrap mode and the button's look the same; either of them may be missing.
// preRecordLoopState is left to the callers.
void TrackList::setDirectorLoop(bool state) {
    if (myDirector) myDirector->setWrapMode(state ? Director::WrapMode::Loop : Director::WrapMode::None);
    if (!loopButton) return;
    if (state)
        loopButton->setOn();
    else
        loopButton->setOff();
}

void TrackList::toggleDirectorLoop() {
    // The loop setting is fixed during a recording, which runs with looping off.
    if (isVoiceRecording && isVoiceRecording()) return;
    if (!myDirector) return;
    const bool on = myDirector->wrapMode() == Director::WrapMode::None;
    // Has to come before the rebuild below, since regenarateTimelineRoutine reads the setting from
    // the button.
    setDirectorLoop(on);
    // Stored too, because MyDirectorOnStopped puts the loop setting back from this field.
    preRecordLoopState = on;
    if (myDirector->isPlaying()) PlayOrPause(true);
}

void TrackList::MyDirectorOnStopped() {
    Pause();
    // The marker moves on to the next column edge: stopped at 4.2 s with 1.6 s bars, it is at
    // 2.625 bars and goes to column 3, at 4.8 s. After Stop() it is already at its start and stays
    // there.
    if (!isIndicatorAtStartPos()) seekToCol(getIndicatorToRightSideCol());
    if (ppButton) ppButton->renderPlaySprite();
    // Brings looping back after a recording for which the build had switched it off.
    setDirectorLoop(preRecordLoopState);
}

void TrackList::MyDirectorOnPlayed() {
    if (ppButton) ppButton->renderPauseSprite();
}

// A marker that was moved by hand no longer matches placed_.x and keeps the place it was given.
void TrackList::MyDirectorOnPaused() {
    if (ppButton) ppButton->renderPlaySprite();
    // A sound card may have finished one more block after the pause was asked for: an untouched
    // marker takes the final position.
    if (iTransform && placed_.valid && placed_.x == iTransform->worldPosition().x && !myDirector->isPlaying())
        moveIndicatorToTimePosition();
}

void TrackList::seekToCol(int col) {
    // The order matters: the player's time is set first, the marker is placed from it, the camera
    // follows the marker, and the limits come last. Multiplying whole bar frames keeps the seek
    // exact instead of going through float seconds.
    if (myDirector) myDirector->setTimeFrames(barFrames() * col);
    moveIndicatorToTimePosition();
    moveCameraToIndicatorPosition();
    fixCameraPosition();
}

void TrackList::seekToTheRightSideOfCurrentCol() { seekToCol(getIndicatorToRightSideCol()); }

// ---------------------------------------------------------------------------------- column headers

void TrackList::createColumnHeaders() {
    // Headers that are already in the container stop a second run, and without a grid there are no
    // columns to place them by.
    if (!columnHeadersContainer || columnHeadersContainer->childCount() > 0 || !dashGrid) return;
    // Local to the container, which rides at (0, camera y - cameraTL y): the headers hang from
    // the top bar's lower edge wherever the view is.
    const float camDy = mcTransform ? mcTransform->worldPosition().y - cameraTL.y : 0;
    const float y = uiWorldRect(topRectUI).yMin() - camDy;
    columnHeadersContainer->position = {0, camDy, 0};
    for (int i = 0; i <= trackMaxCol; ++i) {
        const Vec3 c = dashGrid->getCellCenterWorld({i, trackMaxRow, 0});
        char label[16];
        // Columns are shown counted from one and with two digits: column 0 reads "01".
        std::snprintf(label, sizeof label, "%02d", i + 1);
        ColumnHeader* header =
            columnHeaderTemplate.instantiate({c.x, y + camDy, 1}, columnHeadersContainer, label);
        header->node().setName("ColumnHeader " + std::string(label));
        // After computeCameraLimits this field held a header's full height; from here on it holds
        // half, by which each header is lowered.
        headerDeltaY = header->backgroundHeight() / 2;
        header->node().position.y -= headerDeltaY;
    }
}

void TrackList::showColumnHeaders(bool visibility) {
    if (columnHeadersContainer) columnHeadersContainer->setActive(visibility);
}

void TrackList::placeHeaderContainer() {
    if (!columnHeadersContainer || !columnHeadersContainer->activeInHierarchy() || !mcTransform) return;
    // Follows the camera in y alone, so the headers stay below the top bar but still scroll
    // sideways with their columns.
    columnHeadersContainer->position = {0, mcTransform->worldPosition().y - cameraTL.y, 0};
}

// ---------------------------------------------------------------------------------- persistor side

vz::comp::CompositionPersistor* TrackList::persistor() const {
    // Looked up through the editor on each call and null while there is no editor, so callers have
    // to check the result.
    return TrackListEditorMB::I ? TrackListEditorMB::I->cp : nullptr;
}

vz::so::PackInfo* TrackList::currentPackInfo() {
    return TrackListEditorMB::I ? TrackListEditorMB::I->currentPackInfo() : nullptr;
}

vz::comp::PatternTile* TrackList::createPackPatternTile(const std::string& groupName, int numberInGroup,
                                                        int patternID) {
    if (!createPatternSO) {
        Log::error("TrackList: no pack content to make pattern tiles from");
        return nullptr;
    }
    Packs::AudioPatternSOPtr pattern = createPatternSO(groupName, numberInGroup);
    if (!pattern) return nullptr;
    pattern->patternID = patternID;
    // The grid's corner is just a place to start from; the tile belongs to no cell until it is
    // dropped on one.
    AudioPatternTilePresenter05f* tile = newPresenterAt(gridBL_pos);
    tile->setAudioPattern(pattern);
    return tile;
}

vz::comp::PatternTile* TrackList::createVoicePatternTile(const std::string& fileName, int numberInGroup,
                                                         int patternID) {
    auto pattern = std::make_shared<Packs::AudioPatternSO>();
    if (auto* editor = TrackListEditorMB::I) pattern->sprite = editor->voicePatternSprite;
    pattern->patternMark = Constants::TAG_VOICE;
    pattern->packName = Constants::TAG_VOICE;
    // The recording's file name travels in groupName. No clip is set here, so the sound has to be
    // loaded separately with reloadAudioClip.
    pattern->groupName = fileName;
    pattern->patternID = patternID;
    pattern->numberInGroup = numberInGroup;
    AudioPatternTilePresenter05f* tile = newPresenterAt(gridBL_pos);
    tile->setAudioPattern(pattern);
    return tile;
}

}  // namespace orlenti::Vesmira::comp::TrackList
