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
// Transport: the timeline is built from the persistor's tile array over about 31 frames under
// the busy lock, only when playing for the first time, after a grid change, or when forced; the
// play position marker follows the player each frame while it plays, and the camera follows the
// marker unless the user drags the view or the editor screen moves the camera.
// Main thread only.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "editor/AudioPatternTileTemplate.h"
#include "editor/ColumnHeaderTemplate.h"
#include "editor/PatternTile05f.h"
#include "editor/TileBarPieces.h"
#include "palette/AudioPatternSO.h"
#include "persistence/CompositionGrid.h"
#include "platform/audio/Frames.h"
#include "platform/core/Math.h"
#include "platform/grid/Vec3i.h"
#include "platform/input/Selector.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/signals/Signal.h"
#include "shell/Constants.h"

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
public:
    static TrackList* I;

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
    static constexpr int DASH_TILE = 1;
    static constexpr int VOICE_DASH_TILE = 2;
    AudioPatternTileTemplate presenterTemplate;
    vz::platform::Selector tileSelector;
    vz::platform::Vec3 gridBL_pos{}, gridTR_pos{};
    // The open pack's bar length in milliseconds (setPackBarLength).
    int barLengthMs = 1600;
    float cellWidth() const;
    bool startupDone() const { return startupDone_; }

    // --- Camera (limits computed at start) ----------------------------------------------
    vz::platform::Vec3 cameraBL{}, cameraTR{}, cameraTL{};
    float headerDeltaY = 0;
    ColumnHeaderTemplate columnHeaderTemplate;

    // --- Play position --------------------------------------------------------------------
    float indicatorTimePos = 0;
    vz::platform::Vec3 initialIndicatorPos{};
    float initialIndicatotPosX = 0, initialIndicatotPosY = 0, initialIndicatotPosZ = 0;
    float onePercentX = 0;
    float totalTrackListLengthSeconds = Constants::TRACK_COLS_COUNT;
    float onePercentTimeSeconds = 1;
    // The loop setting to return to after a recording or a stop.
    bool preRecordLoopState = false;

    // --- Editing state ----------------------------------------------------------------------
    PatternPopup* patternPopup = nullptr;
    vz::platform::NodeRef currentVoiceRecordPresenterNode;
    int prevIndicatorCol = INT_MAX;
    int curIndicatorCol = 0;
    int maxPatternsCountInCompositionAtThisPackVisit = 0;
    // The voice recorder's state and stop, as the grid's per-frame voice step needs them.
    std::function<bool()> isVoiceRecording;
    std::function<void()> stopVoiceRecording;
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
    int tileLengthInCells(const AudioPatternTilePresenter05f& presenter) const;

    // --- Editing ---------------------------------------------------------------------------
    bool canDrop(AudioPatternTilePresenter05f* presenter, vz::platform::Vec3i pos);
    void dropPatternLogic(AudioPatternTilePresenter05f* presenter, vz::platform::Vec3i gridPos,
                          bool changeDB);
    void returnPatternLogic(AudioPatternTilePresenter05f* presenter);
    void tryDropPatternLogic(vz::platform::Finger& finger, AudioPatternTilePresenter05f* presenter);
    void beginDragLogic(vz::platform::Finger& finger, AudioPatternTilePresenter05f* presenter);
    // A palette cell held by `finger`: a new tile for `pattern` under the finger, dragged by it;
    // the tile's labels read the cell's number and mark texts.
    AudioPatternTilePresenter05f* CreateNewPatternInTrackList(const Packs::AudioPatternSOPtr& pattern,
                                                              const std::string& numberText,
                                                              const std::string& markText,
                                                              vz::platform::Finger& finger);
    void addToDragging();
    void removeFromDragging();
    void forceEnablingPatternsScroller();
    int draggingFromPaletteCount() const { return _draggingFromPaletteCount; }
    void setDraggingFromPaletteCount(int value) { _draggingFromPaletteCount = value < 0 ? 0 : value; }

    void showPatternPopup(vz::platform::Finger& finger, AudioPatternTilePresenter05f* presenter);
    void playPattern();
    void duplicatePattern();
    void removePattern();
    void PatternPopupHideCallback();
    vz::platform::UIPopup* uiPatternPopup() const { return _uiPatternPopup; }
    void setUiPatternPopup(vz::platform::UIPopup* popup);
    void confirmClearTrackList();
    void clearNotInGridPresenters() override;
    void startClearAllButtonRenderCheck();

    // --- Voice row -------------------------------------------------------------------------
    AudioPatternTilePresenter05f* getPresenterIntersectedByCellAt(vz::platform::Vec3i pos) const;
    void removeVoicePresenterAtColIfAny(int col);
    bool createCurrentVoiceRecordPresenterAtCol(int col, const std::string& fileName);
    AudioPatternTilePresenter05f* currentVoiceRecordPresenter() const;
    vz::platform::Routine reinitCurrentVoiceRecordPresenterRoutine();
    void cancelVoiceRecording();
    void refreshCurrentVoicePatternSizeToIndicatorPos();

    // --- Review counter ----------------------------------------------------------------------
    void commitReadyToReviewCounter(int patternsCount, bool forceOverwrite);
    bool userIsAbleToReview() const;

    // --- Camera ----------------------------------------------------------------------------
    void computeCameraLimits();
    vz::platform::Vec3 getCameraClampedPosition(vz::platform::Vec3 p) const;
    void fixCameraPosition();
    bool isCameraInBounds(vz::platform::Vec3 p) const;
    vz::platform::Vec3 getIndicatorClampedPosition(vz::platform::Vec3 p) const;
    void fixIndicatorPosition();
    bool isIndicatorInBounds() const;
    void fixCameraPositionAndSeek();
    void moveCameraToIndicatorPosition();
    void FingerDownHandle(vz::platform::Finger& finger);

    // --- Play position and transport ------------------------------------------------------------
    // The grid's length in time from the open pack's bar length.
    void setPackBarLength(int barLengthMilliseconds);
    // Waits (a frame at a time) until the editor screen's pack content is there, then sets the
    // grid's length in time from its bar length.
    vz::platform::Routine initPackRelatedThingsRoutine();
    float getIndicatorTimeFromPos(float x) const;
    void recalculateTimeFromIndicatorPosition();
    // Places the marker at the player's time and refreshes indicatorTimePos.
    void moveIndicatorToTimePosition();
    int getIndicatorCol() const;
    // The nearest column boundary (halves to the even neighbour).
    int getIndicatorNearestCol() const;
    // The column boundary at or right of the play position (0.00001 bars past one counts as on it).
    int getIndicatorToRightSideCol() const;
    bool isIndicatorAtStartPos() const;
    bool isPlaying() const;
    // The one play/pause entry: builds first when nothing was built, when forced or after a grid
    // change (and then plays), else pauses a playing transport or plays from the play position.
    void PlayOrPause(bool forceRegeneration);
    void PlayOrPauseByButton() { PlayOrPause(false); }
    vz::platform::Routine GenerateTimelineFromArrayAndPlay();
    // Builds the timeline from the grid: one frame per row's track and one per row's clips, one
    // more to hand it to the player, all under the busy lock. With `prepareVoiceRecording` the
    // voice row's recordings stay out, the timeline spans the grid and looping goes off.
    vz::platform::Routine regenarateTimelineRoutine(bool prepareVoiceRecording);
    // regenarateTimelineRoutine is running (a new build request is then covered by it).
    bool isBuildingTimeline() const;
    // Ends a running voice recording, then pauses; the marker shows where the sound stopped.
    void Pause();
    // Pauses, rewinds the player and puts the marker and the camera back at the start.
    void Stop();
    // Re-snapshots the player's timeline, sets its speed factor and plays.
    void PlayX(float speed);
    void setDirectorLoop(bool state);
    // The loop button's click: flips looping (not while a voice recording runs) and, while
    // playing, rebuilds and plays on.
    void toggleDirectorLoop();
    void seekToCol(int col);
    void seekToTheRightSideOfCurrentCol();
    void createColumnHeaders();
    void showColumnHeaders(bool visibility);
    // The player's events.
    void MyDirectorOnStopped();
    void MyDirectorOnPlayed();
    void MyDirectorOnPaused();
    // One bar in frames; column c starts at c x this.
    vz::platform::Frames barFrames() const;
    // The player time the marker stands for: the exact frame it was placed from when it has not
    // moved since, else its time rounded to a frame.
    vz::platform::Frames indicatorPlayerFrames() const;

    // --- Persistor side (CompositionGrid) -----------------------------------------------------
    vz::so::PackInfo* currentPackInfo() override;
    vz::comp::PatternTile* createPackPatternTile(const std::string& groupName, int numberInGroup,
                                                 int patternID) override;
    vz::comp::PatternTile* createVoicePatternTile(const std::string& fileName, int numberInGroup,
                                                  int patternID) override;
    void dropPatternLogic(vz::comp::PatternTile* tile, vz::platform::Vec3i gridPos, bool changeDB) override;

    // The editor screen's persistor, or null.
    vz::comp::CompositionPersistor* persistor() const;
    // The tile registered at a cell, or null.
    AudioPatternTilePresenter05f* presenterAt(vz::platform::Vec3i pos) const;
    // Every tile object under the cell grid, placed or not.
    std::vector<AudioPatternTilePresenter05f*> allPresenters() const;
    // Screen rows (pixels, y down) between the top bar and the bottom panel: the part of the
    // screen where the grid is seen. Drawing skips what lies wholly outside it.
    bool gridWindowPx(float& top, float& bottom) const;

    // Fired after each change of the drag counter (the palette and tests watch it).
    vz::platform::Signal<int> onDraggingCountChanged;

private:
    AudioPatternTilePresenter05f* newPresenterAt(vz::platform::Vec3 p) const;
    vz::platform::Vec3 worldOfScreen(vz::platform::Vec2 screenPx) const;
    vz::platform::Rect uiWorldRect(vz::platform::Node* uiNode) const;
    void placeHeaderContainer();
    // (Re)binds the player's events and the loop button's click when they were wired or changed.
    void bindTransportHandlers();
    void unbindTransportHandlers();
    void followPlayback();

    int _draggingFromPaletteCount = 0;
    vz::platform::UIPopup* _uiPatternPopup = nullptr;
    vz::platform::HandlerId fingerDownId_ = 0;
    bool startupDone_ = false;
    int buildsRunning_ = 0;
    // The marker's last placement from the player: its x and the exact frame it stood for.
    struct Placement {
        bool valid = false;
        float x = 0;
        vz::platform::Frames frames;
        float totalSeconds = 0;
    } placed_;
    vz::platform::Director* boundDirector_ = nullptr;
    std::vector<int> directorHandlers_;
    vz::comp::TwoStateButtonMB* boundLoopButton_ = nullptr;
    vz::platform::HandlerId loopClickId_ = 0, backgroundId_ = 0;
    bool enabled_ = false;
    mutable int64_t windowFrame_ = -1;
    mutable float windowTop_ = 0, windowBottom_ = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
