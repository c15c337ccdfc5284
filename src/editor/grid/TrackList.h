#pragma once
// The composition grid: 15 rows by 149 one-bar columns of dashed cells in the world, the
// tiles placed on it and the rules for placing them (the drop rule, dragging from the palette,
// picking up placed tiles, the pattern popup, clearing, the voice row), the camera limits and
// the play position that dragging the view scrubs, and the transport entry points.
//
// Coordinates: cell (0, 0) is the bottom-left cell and (148, 14) the top-right; row 14, the voice
// row, is the top row. One cell is `cellWidth()` world units wide (1 by default).
//
// Scene wiring (set before the node is first active): mainCamera and its node, tlDragCamera and
// tlDragCameraSelectable (on the camera), topButtonsUI, bottomRectUI, topRectUI (UI nodes),
// iTransform (the play position marker), columnHeadersContainer, myDirector and audioSources,
// loopButton and ppButton. The player's events and the loop button's clicks are bound while the
// grid is enabled (also when they are wired after that).
//
// The other components talk to this one object; its concerns live in classes beside it, each
// with its state: GridCamera (camera limits), PlayPosition (play position, time and columns),
// TileDragging (the drop rule and dragging), VoiceRow, GridTransport (transport and timeline
// rebuilds) and ColumnHeaders. The members here keep the names the other components use and
// forward to them; the data names are references into the concern that owns the state.
// Main thread only.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "appcore/Constants.h"
#include "editor/camera/GridCamera.h"
#include "editor/grid/ColumnHeaderTemplate.h"
#include "editor/grid/ColumnHeaders.h"
#include "editor/grid/GridMix.h"
#include "editor/grid/PatternTile05f.h"
#include "editor/grid/TileDragging.h"
#include "editor/grid/VoiceRow.h"
#include "editor/tiles/AudioPatternTileTemplate.h"
#include "editor/tiles/TileBarPieces.h"
#include "editor/transport/GridTransport.h"
#include "editor/transport/PlayPosition.h"
#include "palette/AudioPatternSO.h"
#include "persistence/CompositionGrid.h"
#include "platform/audio/Frames.h"
#include "platform/core/Math.h"
#include "platform/grid/Vec3i.h"
#include "platform/input/Selector.h"
#include "platform/loop/Routine.h"
#include "platform/render/Image.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class AudioSource;
class Camera;
class CellGrid;
class Director;
class Finger;
class Node;
class Selectable;
class UIPopup;
}  // namespace vz::platform
namespace vz::comp {
class CompositionPersistor;
class PatternTile;
class TrackListEditorMB;
class PlayPauseButtonMB;
class TwoStateButtonMB;
}  // namespace vz::comp

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;
class DashGridRenderer;
class PatternPopup;
class PatternsScroller;
class TLDragCamera;

class TrackList : public vz::platform::Component, public vz::comp::CompositionGrid {
    // The concerns, each with its own state; the members below forward to them. Declared first
    // so that the names kept for the other components can refer into them.
    GridCamera camera_{*this};
    ColumnHeaders headers_{*this};
    PlayPosition position_{*this};
    TileDragging dragging_{*this};
    VoiceRow voiceRow_{*this};
    GridTransport transport_{*this};
    GridMix mix_{*this};

public:
    static TrackList* I;

    // The editor screen the grid works for: its persistor, open pack, one-shot preview and voice
    // tile image. The grid registers itself as the persistor's grid.
    explicit TrackList(vz::comp::TrackListEditorMB& editor);
    vz::comp::TrackListEditorMB& editor() const { return editor_; }

    GridCamera& camera() { return camera_; }
    const GridCamera& camera() const { return camera_; }
    PlayPosition& playPosition() { return position_; }
    const PlayPosition& playPosition() const { return position_; }
    TileDragging& dragging() { return dragging_; }
    VoiceRow& voiceRow() { return voiceRow_; }
    GridTransport& transport() { return transport_; }
    // The rows' volume, mute and solo; GridMix::set is the one way to change them.
    GridMix& mix() { return mix_; }
    const GridMix& mix() const { return mix_; }

    // --- Scene wiring -------------------------------------------------------------------
    vz::platform::Camera* mainCamera = nullptr;
    vz::platform::Node* mcTransform = nullptr;  // the camera's node
    TLDragCamera* tlDragCamera = nullptr;
    vz::platform::Selectable* tlDragCameraSelectable = nullptr;
    vz::platform::Node* topButtonsUI = nullptr;
    vz::platform::Node* bottomRectUI = nullptr;
    vz::platform::Node* topRectUI = nullptr;
    vz::platform::Node* iTransform = nullptr;  // play position marker
    vz::platform::Node* columnHeadersContainer = nullptr;
    vz::platform::Director* myDirector = nullptr;
    std::vector<vz::platform::AudioSource*> audioSources;  // 15, entry r plays row r
    vz::comp::TwoStateButtonMB* loopButton = nullptr;      // shows whether looping is on
    vz::comp::PlayPauseButtonMB* ppButton = nullptr;       // play or pause image
    // The palette's pattern list (locked while tiles are dragged).
    PatternsScroller* patternsScroller = nullptr;

    // --- Grid ---------------------------------------------------------------------------
    const int trackMaxCol = Constants::TRACK_MAX_COL;
    const int trackMaxRow = Constants::TRACK_MAX_ROW;
    vz::platform::CellGrid* dashGrid = nullptr;  // made at start
    DashGridRenderer* dashGridRenderer = nullptr;
    PatternTile05f dashTile;
    PatternTile05f voiceDashTile;
    TileBarPieces barPieces;  // what tile bars are drawn from
    // Drawn in the voice row's first cell so that the row says what it is (a microphone); a plain
    // mark without an image. Made at start (voiceRowMark).
    vz::platform::ImagePtr voiceRowMarkImage;
    vz::platform::Node* voiceRowMark = nullptr;
    static constexpr int DASH_TILE = 1;
    static constexpr int VOICE_DASH_TILE = 2;
    AudioPatternTileTemplate presenterTemplate;
    vz::platform::Selector tileSelector;
    vz::platform::Vec3 gridBL_pos{}, gridTR_pos{};
    // The open pack's bar length in milliseconds (setPackBarLength).
    int& barLengthMs = position_.barLengthMs;
    float cellWidth() const;
    bool startupDone() const { return startupDone_; }

    // --- Camera (limits computed at start) ----------------------------------------------
    vz::platform::Vec3& cameraBL = camera_.cameraBL;
    vz::platform::Vec3& cameraTR = camera_.cameraTR;
    vz::platform::Vec3& cameraTL = camera_.cameraTL;
    float& headerDeltaY = camera_.headerDeltaY;
    ColumnHeaderTemplate& columnHeaderTemplate = headers_.columnHeaderTemplate;

    // --- Play position --------------------------------------------------------------------
    float& indicatorTimePos = position_.indicatorTimePos;
    vz::platform::Vec3& initialIndicatorPos = position_.initialIndicatorPos;
    float& initialIndicatotPosX = position_.initialIndicatotPosX;
    float& initialIndicatotPosY = position_.initialIndicatotPosY;
    float& initialIndicatotPosZ = position_.initialIndicatotPosZ;
    float& onePercentX = position_.onePercentX;
    float& totalTrackListLengthSeconds = position_.totalTrackListLengthSeconds;
    float& onePercentTimeSeconds = position_.onePercentTimeSeconds;
    // The loop setting to return to after a recording or a stop.
    bool& preRecordLoopState = transport_.preRecordLoopState;

    // --- Editing state ----------------------------------------------------------------------
    PatternPopup* patternPopup = nullptr;
    vz::platform::NodeRef& currentVoiceRecordPresenterNode = voiceRow_.currentVoiceRecordPresenterNode;
    int& prevIndicatorCol = voiceRow_.prevIndicatorCol;
    int& curIndicatorCol = voiceRow_.curIndicatorCol;
    int& maxPatternsCountInCompositionAtThisPackVisit =
        transport_.maxPatternsCountInCompositionAtThisPackVisit;
    // The voice recorder's state and stop, as the grid's per-frame voice step needs them.
    std::function<bool()>& isVoiceRecording = voiceRow_.isVoiceRecording;
    std::function<void()>& stopVoiceRecording = voiceRow_.stopVoiceRecording;
    // Makes the open pack's descriptor of (group asset name, number) without a database lookup
    // (the pack content's createPatternSO with needID false); null when it is not in the pack.
    std::function<Packs::AudioPatternSOPtr(const std::string& groupName, int numberInGroup)> createPatternSO;

    // --- Lifecycle ------------------------------------------------------------------------
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    // The per-frame follow of the playback.
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    // The start routine, one step per frame: cell grid; cells, corners; camera limits.
    vz::platform::Routine gridStartRoutine();
    void preparePresentersGrid();

    // --- Cells -----------------------------------------------------------------------------
    vz::platform::Vec3i getGridPosByScreenPosition(vz::platform::Vec2 screenPosition) const;
    vz::platform::Vec3i getGridPosByFinger(const vz::platform::Finger& finger) const;
    // Loop length in whole bars used by the drop rule (halves to even, at least 1).
    int tileLengthInCells(const AudioPatternTilePresenter05f& presenter) const {
        return dragging_.tileLengthInCells(presenter);
    }
    // A new tile object under the cell grid at world point `p`, not placed.
    AudioPatternTilePresenter05f* newPresenterAt(vz::platform::Vec3 p) const;

    // --- Editing (TileDragging) ------------------------------------------------------------
    bool canDrop(AudioPatternTilePresenter05f* presenter, vz::platform::Vec3i pos) {
        return dragging_.canDrop(presenter, pos);
    }
    void dropPatternLogic(AudioPatternTilePresenter05f* presenter, vz::platform::Vec3i gridPos,
                          bool changeDB) {
        dragging_.dropPatternLogic(presenter, gridPos, changeDB);
    }
    void returnPatternLogic(AudioPatternTilePresenter05f* presenter) {
        dragging_.returnPatternLogic(presenter);
    }
    void tryDropPatternLogic(vz::platform::Finger& finger, AudioPatternTilePresenter05f* presenter) {
        dragging_.tryDropPatternLogic(finger, presenter);
    }
    void beginDragLogic(vz::platform::Finger& finger, AudioPatternTilePresenter05f* presenter) {
        dragging_.beginDragLogic(finger, presenter);
    }
    // A palette cell held by `finger`: a new tile for `pattern` under the finger, dragged by it;
    // the tile's labels read the cell's number and mark texts.
    AudioPatternTilePresenter05f* CreateNewPatternInTrackList(const Packs::AudioPatternSOPtr& pattern,
                                                              const std::string& numberText,
                                                              const std::string& markText,
                                                              vz::platform::Finger& finger) {
        return dragging_.CreateNewPatternInTrackList(pattern, numberText, markText, finger);
    }
    void addToDragging() { dragging_.addToDragging(); }
    void removeFromDragging() { dragging_.removeFromDragging(); }
    void forceEnablingPatternsScroller() { dragging_.forceEnablingPatternsScroller(); }
    int draggingFromPaletteCount() const { return dragging_.draggingFromPaletteCount(); }
    void setDraggingFromPaletteCount(int value) { dragging_.setDraggingFromPaletteCount(value); }

    // --- The tile popup and clearing --------------------------------------------------------
    void showPatternPopup(vz::platform::Finger& finger, AudioPatternTilePresenter05f* presenter);
    void playPattern();
    void duplicatePattern();
    void removePattern();
    void PatternPopupHideCallback();
    vz::platform::UIPopup* uiPatternPopup() const { return _uiPatternPopup; }
    void setUiPatternPopup(vz::platform::UIPopup* popup);
    void confirmClearTrackList();
    void clearNotInGridPresenters() override;
    void putBackDraggedTiles() override { dragging_.putBackDraggedTiles(); }
    void applyTrackMix(const vz::orm::TrackMix& m) override;
    void startClearAllButtonRenderCheck();

    // --- Voice row (VoiceRow) ----------------------------------------------------------------
    AudioPatternTilePresenter05f* getPresenterIntersectedByCellAt(vz::platform::Vec3i pos) const {
        return voiceRow_.getPresenterIntersectedByCellAt(pos);
    }
    void removeVoicePresenterAtColIfAny(int col) { voiceRow_.removeVoicePresenterAtColIfAny(col); }
    bool createCurrentVoiceRecordPresenterAtCol(int col, const std::string& fileName) {
        return voiceRow_.createCurrentVoiceRecordPresenterAtCol(col, fileName);
    }
    AudioPatternTilePresenter05f* currentVoiceRecordPresenter() const {
        return voiceRow_.currentVoiceRecordPresenter();
    }
    vz::platform::Routine reinitCurrentVoiceRecordPresenterRoutine() {
        return voiceRow_.reinitCurrentVoiceRecordPresenterRoutine();
    }
    void cancelVoiceRecording() { voiceRow_.cancelVoiceRecording(); }
    void refreshCurrentVoicePatternSizeToIndicatorPos() {
        voiceRow_.refreshCurrentVoicePatternSizeToIndicatorPos();
    }

    // --- Review counter (GridTransport) ------------------------------------------------------
    void commitReadyToReviewCounter(int patternsCount, bool forceOverwrite) {
        transport_.commitReadyToReviewCounter(patternsCount, forceOverwrite);
    }
    bool userIsAbleToReview() const { return transport_.userIsAbleToReview(); }

    // --- Camera (GridCamera, PlayPosition) ---------------------------------------------------
    void computeCameraLimits() { camera_.computeCameraLimits(); }
    vz::platform::Vec3 getCameraClampedPosition(vz::platform::Vec3 p) const {
        return camera_.getCameraClampedPosition(p);
    }
    void fixCameraPosition() { camera_.fixCameraPosition(); }
    bool isCameraInBounds(vz::platform::Vec3 p) const { return camera_.isCameraInBounds(p); }
    vz::platform::Vec3 getIndicatorClampedPosition(vz::platform::Vec3 p) const {
        return position_.getIndicatorClampedPosition(p);
    }
    void fixIndicatorPosition() { position_.fixIndicatorPosition(); }
    bool isIndicatorInBounds() const { return position_.isIndicatorInBounds(); }
    void fixCameraPositionAndSeek() { transport_.fixCameraPositionAndSeek(); }
    void moveCameraToIndicatorPosition() { camera_.moveCameraToIndicatorPosition(); }
    void FingerDownHandle(vz::platform::Finger& finger);

    // --- Play position (PlayPosition) ----------------------------------------------------------
    // The grid's length in time from the open pack's bar length.
    void setPackBarLength(int barLengthMilliseconds) { position_.setPackBarLength(barLengthMilliseconds); }
    // Waits (a frame at a time) until the editor screen's pack content is there, then sets the
    // grid's length in time from its bar length.
    vz::platform::Routine initPackRelatedThingsRoutine() { return position_.initPackRelatedThingsRoutine(); }
    float getIndicatorTimeFromPos(float x) const { return position_.getIndicatorTimeFromPos(x); }
    void recalculateTimeFromIndicatorPosition() { position_.recalculateTimeFromIndicatorPosition(); }
    // Places the marker at the player's time and refreshes indicatorTimePos.
    void moveIndicatorToTimePosition() { position_.moveIndicatorToTimePosition(); }
    int getIndicatorCol() const { return position_.getIndicatorCol(); }
    // The nearest column boundary (halves to the even neighbour).
    int getIndicatorNearestCol() const { return position_.getIndicatorNearestCol(); }
    // The column boundary at or right of the play position (0.00001 bars past one counts as on it).
    int getIndicatorToRightSideCol() const { return position_.getIndicatorToRightSideCol(); }
    bool isIndicatorAtStartPos() const { return position_.isIndicatorAtStartPos(); }
    // One bar in frames; column c starts at c x this.
    vz::platform::Frames barFrames() const { return position_.barFrames(); }
    // The player time the marker stands for: the exact frame it was placed from when it has not
    // moved since, else its time rounded to a frame.
    vz::platform::Frames indicatorPlayerFrames() const { return position_.indicatorPlayerFrames(); }

    // --- Transport (GridTransport) ---------------------------------------------------------------
    bool isPlaying() const { return transport_.isPlaying(); }
    // The one play/pause entry: builds first when nothing was built, when forced or after a grid
    // change (and then plays), else pauses a playing transport or plays from the play position.
    void PlayOrPause(bool forceRegeneration) { transport_.PlayOrPause(forceRegeneration); }
    void PlayOrPauseByButton() { PlayOrPause(false); }
    vz::platform::Routine GenerateTimelineFromArrayAndPlay() {
        return transport_.GenerateTimelineFromArrayAndPlay();
    }
    // Builds the timeline from the grid, row by row, and hands it to the player, all in the frame
    // it starts in and under the busy lock. With `prepareVoiceRecording` the
    // voice row's recordings stay out, the timeline spans the grid and looping goes off.
    vz::platform::Routine regenarateTimelineRoutine(bool prepareVoiceRecording) {
        return transport_.regenarateTimelineRoutine(prepareVoiceRecording);
    }
    // regenarateTimelineRoutine is running (a new build request is then covered by it).
    bool isBuildingTimeline() const { return transport_.isBuildingTimeline(); }
    // Ends a running voice recording, then pauses; the marker shows where the sound stopped.
    void Pause() { transport_.Pause(); }
    // Pauses, rewinds the player and puts the marker and the camera back at the start.
    void Stop() { transport_.Stop(); }
    // Re-snapshots the player's timeline, sets its speed factor and plays.
    void PlayX(float speed) { transport_.PlayX(speed); }
    void setDirectorLoop(bool state) { transport_.setDirectorLoop(state); }
    // The loop button's click: flips looping (not while a voice recording runs) and, while
    // playing, rebuilds and plays on.
    void toggleDirectorLoop() { transport_.toggleDirectorLoop(); }
    void seekToCol(int col) { transport_.seekToCol(col); }
    void seekToTheRightSideOfCurrentCol() { transport_.seekToTheRightSideOfCurrentCol(); }
    // The player's events.
    void MyDirectorOnStopped() { transport_.MyDirectorOnStopped(); }
    void MyDirectorOnPlayed() { transport_.MyDirectorOnPlayed(); }
    void MyDirectorOnPaused() { transport_.MyDirectorOnPaused(); }

    // --- Column headers (ColumnHeaders) -----------------------------------------------------------
    void createColumnHeaders() { headers_.createColumnHeaders(); }
    void showColumnHeaders(bool visibility) { headers_.showColumnHeaders(visibility); }

    // --- Persistor side (CompositionGrid) -----------------------------------------------------
    vz::so::PackPatternRows* currentPackInfo() override;
    vz::comp::PatternTile* createPackPatternTile(const std::string& groupName, int numberInGroup,
                                                 int patternID) override;
    vz::comp::PatternTile* createVoicePatternTile(const std::string& fileName, int numberInGroup,
                                                  int patternID) override;
    void dropPatternLogic(vz::comp::PatternTile* tile, vz::platform::Vec3i gridPos, bool changeDB) override {
        dragging_.dropPatternLogic(tile, gridPos, changeDB);
    }

    // The editor screen's persistor.
    vz::comp::CompositionPersistor* persistor() const;
    // The tile registered at a cell, or null.
    AudioPatternTilePresenter05f* presenterAt(vz::platform::Vec3i pos) const;
    // Every tile object under the cell grid, placed or not.
    std::vector<AudioPatternTilePresenter05f*> allPresenters() const;
    // Screen rows (pixels, y down) between the top bar and the bottom panel: the part of the
    // screen where the grid is seen. Drawing skips what lies wholly outside it.
    bool gridWindowPx(float& top, float& bottom) const;

    // Fired after each change of the drag counter (the palette and tests watch it).
    vz::platform::Signal<int>& onDraggingCountChanged = dragging_.onDraggingCountChanged;
    // The popup's copy action made this floating copy (its drawing marks it until it is moved).
    vz::platform::Signal<AudioPatternTilePresenter05f*> onPatternDuplicated;

private:
    vz::comp::TrackListEditorMB& editor_;
    vz::platform::UIPopup* _uiPatternPopup = nullptr;
    bool startupDone_ = false;
    mutable int64_t windowFrame_ = -1;
    mutable float windowTop_ = 0, windowBottom_ = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
