#pragma once
// Keeps the tiles on the grid and the open pack's stored composition in step: holds the
// 149 x 15 array of placed tiles, writes every placement and removal through to the database at
// once, and restores a pack's tiles from its stored cells when the pack is opened. There is no
// save step: what the grid shows is already stored.
//
// The editor screen adds the one instance and sets `grid` before the first pack opens; the grid
// component installs `onTrackListChangeHandle` before the first change. Main thread only.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "appcore/Constants.h"
#include "persistence/Cell.h"
#include "persistence/CellChange.h"
#include "persistence/Composition.h"
#include "persistence/EditJournal.h"
#include "persistence/Group.h"
#include "persistence/Pattern.h"
#include "persistence/Track.h"
#include "persistence/TrackMix.h"
#include "platform/grid/Vec3i.h"
#include "platform/loop/Routine.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/signals/Signal.h"

namespace vz::so {
struct PackPatternRows;
}

namespace vz::comp {

class CompositionGrid;
class PatternTile;

class CompositionPersistor : public platform::Component {
public:
    static constexpr int COLS = orlenti::Vesmira::Constants::TRACK_COLS_COUNT;
    static constexpr int ROWS = orlenti::Vesmira::Constants::TRACK_ROWS_COUNT;
    static constexpr const char* CURRENT_COMPOSITION_NAME = "__CURRENT__";

    // The open pack's composition; ID 0 until the first pack is restored.
    orm::Composition composition;
    // Entry r is the Track row of grid row r; all 15 once a pack is restored.
    std::vector<orm::Track> tracks;
    // Invoked every time the change flag is set, to either value.
    std::function<void()> onTrackListChangeHandle;
    // The editor side tiles are made and placed through.
    CompositionGrid* grid = nullptr;

    // The editor screen's current pack, or null.
    so::PackPatternRows* currentPackInfo() const;

    // The "__CURRENT__" composition of the current pack, created on first use. Absent when no
    // pack is current or the database fails (logged).
    std::optional<orm::Composition> getCurrentComposition();

    // Starts restoring the current pack's composition in the background and returns at once.
    // A restore still running from before is stopped first and its tiles are taken off the
    // grid (the database is untouched).
    void prepareORM();
    // Restores rows 0..14 strictly one after another, then waits one frame.
    platform::Routine prepareTracksProcess();
    // Restores one row's tiles; a voice tile waits for its recording to load. Ends one frame
    // after the last cell.
    platform::Routine restoreTrackPresenters(orm::Track track, int row);
    bool isRestoring() const;

    // The tile registered at a cell, or null (also outside the grid).
    PatternTile* getPresenterAtGridXY(int x, int y) const;
    // No tile on the grid (nothing to play or export).
    bool isEmpty() const;
    PatternTile* getPresenterAtGridPos(platform::Vec3i gridPos) const {
        return getPresenterAtGridXY(gridPos.x, gridPos.y);
    }

    // Every edit below that writes is one journal step, stored in the transaction of the edit
    // itself (see storeEdit); undo and redo walk the steps.

    // Registers `presenter` at the cell; with `changeDB` also stores it: a new tile's Cell row, or
    // for a tile picked up from the grid its move (the old cell goes, the new one comes, one
    // step; dropped where it came from, nothing is written). Then sets the change flag. Called by
    // the grid's drop logic. False when the database refused (or no composition is open): the
    // tile is then destroyed, the user told, and the grid put back as the database has it.
    bool setPresenterAtGridPos(PatternTile* presenter, platform::Vec3i gridPos, bool changeDB);
    // Empties the cell of a placed tile that starts being dragged. Its stored cell stays until the
    // drop stores the move, so a crash or a refused drop leaves it where it was. The change flag
    // is untouched. False when no composition is open.
    bool pullPresenterAtGridPos(platform::Vec3i gridPos);
    // Removes and destroys the tile at the cell. With `deleteFromDB` its stored cell goes (a
    // voice take's row and file stay while the journal can bring it back). The change flag is
    // untouched: callers set it. False when the database refused: the tile stays and the user is
    // told.
    bool destroyPresenterAtGridPos(platform::Vec3i gridPos, bool deleteFromDB);
    // A picked-up tile that cannot be placed again is removed: its stored cell goes, one step.
    void forgetPickedUpTile(const PatternTile& tile);
    // The tiles picked up and not yet dropped, each with the cell it is still stored at.
    std::vector<std::pair<PatternTile*, platform::Vec3i>> pickedUpTiles() const;
    // Removes every tile. With `deleteFromDB` (clear-all) the composition's cells go, in one
    // transaction and one step; without (switching packs) the database is untouched and undo waits
    // for the next restore. Sets the change flag. False when the database refused: nothing is
    // removed.
    bool clearTrackList(bool deleteFromDB);
    // Stores a new voice recording `fileName` at the cell (pattern, cell and step in one
    // transaction) and places its tile. Null, logged, when it cannot be stored.
    PatternTile* createNewVoicePresenterAtPos(platform::Vec3i gridPos, const std::string& fileName);

    // Stores a row's new mix settings `after` (the row and composition of which it names) as one
    // step named `label`; `before` is what they replace. With `merge`, when the newest done step
    // is the previous merging change of the same row (a volume slider drawn on), that step takes
    // the new settings instead. Without an open composition on screen, or while a step group is
    // open, the settings are stored without a step. False when the database refused.
    bool storeTrackMix(const std::string& label, const orm::TrackMix& before, const orm::TrackMix& after,
                       bool merge);

    // Undoes the newest done step of the open composition, in the database and on the grid; the
    // step's text, or absent when there is nothing to undo, a restore or a step group runs, or
    // the database refused (the user is then told). Tiles being dragged are put back first.
    std::optional<std::string> undo();
    // Does again the oldest undone step, as undo does.
    std::optional<std::string> redo();
    // Steps available on each side, and the newest done step's text, of the composition on screen.
    EditJournal::Depths journalDepths() const { return depths_; }
    const std::string& lastStepText() const { return lastStepText_; }
    // Until endStepGroup, every edit adds its changes to one step named `label` (a voice take
    // and the tiles it replaces as it runs). discardStepGroup undoes that step and forgets it
    // (a take given up before it began); the step never reaches the redo side.
    void beginStepGroup(const std::string& label);
    void endStepGroup();
    bool discardStepGroup();
    bool inStepGroup() const { return groupOpen_; }
    // Fired after every stored edit, undo and redo (buttons, dumps).
    platform::Signal<> onJournalChanged;
    // Makes the tiles match the stored cells of every row: tiles the database does not hold go,
    // stored cells without a tile get one. Tiles being dragged are left alone. No write. False
    // when there is no composition or its cells cannot be read.
    bool putGridBackAsStored();
    // A composition is open and edits can be stored.
    bool hasComposition() const { return composition.ID != 0 && tracks.size() == ROWS; }
    // The distinct group names in use in the composition.
    std::vector<orm::Group> getGroupsInComposition() const;

    bool trackListWasChanged() const { return _trackListWasChanged; }
    // Stores the value, then invokes onTrackListChangeHandle.
    void trackListWasChanged(bool value);

    // Absolute path of a voice recording inside the data directory; absent (logged) when
    // `fileName` is not a plain file name, which is then treated as a missing file.
    static std::optional<std::string> voiceFilePath(const std::string& fileName);
    // Deletes a recording file after its row has gone; only files of the recording's form. True
    // when a file was deleted.
    static bool deleteRecordingFile(const std::string& fileName);
    // Whether `fileName` has the form of this app's recordings: the start time's digits
    // (and, for a further take in the same second, "-" and its number) followed by
    // "_microphone.wav". Only such files are ever deleted.
    static bool isRecordingFileName(const std::string& fileName);

    void onDestroy() override;

private:
    struct Slot {
        PatternTile* tile = nullptr;
        platform::NodeRef node;  // the tile's node: a destroyed tile reads as empty
    };
    static bool inGrid(int x, int y) { return x >= 0 && x < COLS && y >= 0 && y < ROWS; }
    // Track ID of a grid row, or absent (logged) before a composition is restored.
    std::optional<int> trackIdOfRow(int row, const char* what) const;
    static std::string tileName(int row, int col, const PatternTile& tile);
    void stopRestore();
    // A tile for a stored cell of `row`, named and placed without a write; null (logged) when
    // the cell cannot be shown. A voice tile's recording is loaded by the caller.
    PatternTile* tileForStoredCell(const orm::Cell& cell, int row, bool& isVoice);
    // Takes every tile off the grid without touching the database.
    void removeAllTiles();
    // The restore could not read the composition: no composition is current, the grid is empty
    // and the user is told.
    void restoreFailed();
    // The database refused `what`: log it, tell the user, put the grid back as stored.
    void writeRefused(const std::string& what);
    // An edit came while no composition is open: tell the user.
    void editWithoutComposition(const std::string& what);
    // The one way an edit is stored: in one transaction (joined when one is open), `write` runs
    // the edit's statements and lists its cell changes, which become a journal step (or join the
    // open group's step); takes nothing refers to any more lose their rows, and their files go
    // once committed. False, rolled back, when anything was refused; the caller tells the user.
    bool storeEdit(const std::string& label,
                   const std::function<bool(std::vector<orm::CellChange>& changes)>& write);
    // The changes' statements, in order.
    bool writeChanges(const std::vector<orm::CellChange>& changes);
    // The changes made on the grid (no write): tiles go, tiles for stored cells come.
    void applyToGrid(const std::vector<orm::CellChange>& changes);
    // Undo (`undoing`) or redo of one step in the database and on the grid.
    std::optional<std::string> walk(bool undoing);
    void refreshJournal();
    std::optional<platform::Vec3i> takePickedUp(const PatternTile* tile);
    // How a step names a tile: its mark and number ("D 3"), or "voice take 2".
    static std::string tileText(const PatternTile& tile);

    std::array<std::array<Slot, ROWS>, COLS> presenters{};
    bool _trackListWasChanged = true;
    platform::RoutineId restoreId_ = 0;
    bool rowUnreadable_ = false;
    // Pattern rows read by the restore that runs, by ID: the cells of one loop share a row, read
    // once (a grid of a thousand cells has some tens of patterns). Emptied when the restore
    // starts, ends or stops; rows never change while it runs (the screen is busy).
    std::map<int, std::optional<orm::Pattern>> restorePatterns_;
    bool restoring_ = false;
    // The composition's tiles are on screen (restored, not switched away from): undo may act.
    bool shown_ = false;
    struct PickedUp {
        PatternTile* tile = nullptr;
        platform::NodeRef node;
        platform::Vec3i home{};
    };
    std::vector<PickedUp> pickedUp_;
    EditJournal::Depths depths_{};
    std::string lastStepText_;
    bool groupOpen_ = false;
    std::string groupLabel_;
    std::optional<int> groupStep_;
    // The step and row of the last merging mix change.
    int mergeStep_ = 0;
    int mergeRow_ = -1;
};

}  // namespace vz::comp
