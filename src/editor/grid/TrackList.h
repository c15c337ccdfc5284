#pragma once
// The composition grid: 15 rows by 149 one-bar columns of dashed cells in the world, the
// tiles placed on it and the rules for placing them (the drop rule, dragging from the palette,
// picking up placed tiles, the pattern popup, clearing, the voice row), the camera limits and
// the play position that dragging the view scrubs, and the transport entry points.
//
// Coordinates: cell (0, 0) is the bottom-left cell and (148, 14) the top-right; row 14, the voice
// row, is the top row. One cell is `cellWidth()` world units wide (1 by default).
//
// The scene parts it works with (camera, drag camera, bars, play position marker, header
// container) are given when it is made (GridScenery). Wired later, before the node is first
// active: myDirector and audioSources, loopButton and ppButton. The player's events and the loop
// button's clicks are bound while the grid is enabled (also when they are wired after that).
//
// Its concerns live in classes beside it, each with its state, and are its public parts: camera
// (camera limits and the grid window), playPosition (play position, time and columns), dragging
// (the drop rule and dragging), voiceRow, transport (transport, timeline rebuilds and the player's
// wiring), headers (column headers), mix (the rows' volume, mute and solo) and tilePopup (the
// pattern popup and the clear-all confirmation).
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
#include "editor/grid/GridScenery.h"
#include "editor/grid/PatternTile05f.h"
#include "editor/grid/TileDragging.h"
#include "editor/grid/TilePopup.h"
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
public:
    static TrackList* I;

    // The editor screen the grid works for (its persistor, open pack, one-shot preview and voice
    // tile image) and the scene parts it works with. The grid registers itself as the persistor's
    // grid.
    TrackList(vz::comp::TrackListEditorMB& editor, const GridScenery& scenery);
    vz::comp::TrackListEditorMB& editor() const { return editor_; }

    // The concerns, each with its own state, and the parts the other components reach.
    GridCamera camera{*this};
    ColumnHeaders headers{*this};
    PlayPosition playPosition{*this};
    TileDragging dragging{*this};
    VoiceRow voiceRow{*this};
    GridTransport transport{*this};
    // The rows' volume, mute and solo; GridMix::set is the one way to change them.
    GridMix mix{*this};
    // The pattern popup of a placed tile and the clear-all confirmation.
    TilePopup tilePopup{*this};

    // --- Scene wiring -------------------------------------------------------------------
    const GridScenery scene;

    // --- Grid ---------------------------------------------------------------------------
    const int trackMaxCol = Constants::TRACK_MAX_COL;
    const int trackMaxRow = Constants::TRACK_MAX_ROW;
    vz::platform::CellGrid* dashGrid = nullptr;  // made at start
    DashGridRenderer* dashGridRenderer = nullptr;
    PatternTile05f dashTile;
    PatternTile05f voiceDashTile;
    TileBarPieces barPieces;  // what tile bars are drawn from
    AudioPatternTileTemplate presenterTemplate;
    vz::platform::Selector tileSelector;
    vz::platform::Vec3 gridBL_pos{}, gridTR_pos{};
    float cellWidth() const;
    bool startupDone() const { return startupDone_; }

    // --- Editing state ----------------------------------------------------------------------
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
    // A new tile object under the cell grid at world point `p`, not placed.
    AudioPatternTilePresenter05f* newPresenterAt(vz::platform::Vec3 p) const;

    // --- Clearing ----------------------------------------------------------------------------
    void clearNotInGridPresenters() override;
    void putBackDraggedTiles() override { dragging.putBackDraggedTiles(); }
    void applyTrackMix(const vz::orm::TrackMix& m) override;

    void FingerDownHandle(vz::platform::Finger& finger);

    // --- Persistor side (CompositionGrid) -----------------------------------------------------
    vz::so::PackPatternRows* currentPackInfo() override;
    vz::comp::PatternTile* createPackPatternTile(const std::string& groupName, int numberInGroup,
                                                 int patternID) override;
    vz::comp::PatternTile* createVoicePatternTile(const std::string& fileName, int numberInGroup,
                                                  int patternID) override;
    void dropPatternLogic(vz::comp::PatternTile* tile, vz::platform::Vec3i gridPos, bool changeDB) override {
        dragging.dropPatternLogic(tile, gridPos, changeDB);
    }

    // The editor screen's persistor.
    vz::comp::CompositionPersistor* persistor() const;
    // The tile registered at a cell, or null.
    AudioPatternTilePresenter05f* presenterAt(vz::platform::Vec3i pos) const;
    // Every tile object under the cell grid, placed or not.
    std::vector<AudioPatternTilePresenter05f*> allPresenters() const;

private:
    vz::comp::TrackListEditorMB& editor_;
    bool startupDone_ = false;
};

}  // namespace orlenti::Vesmira::comp::TrackList
