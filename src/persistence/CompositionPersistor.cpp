#include "persistence/CompositionPersistor.h"

#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "appcore/BusyLocker.h"
#include "persistence/Cell.h"
#include "persistence/CompositionGrid.h"
#include "persistence/DBSingleton.h"
#include "persistence/PackPatternRows.h"
#include "persistence/Pattern.h"
#include "persistence/PatternTile.h"
#include "persistence/StorageNotice.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace vz::comp {

using platform::Log;
using platform::NextFrame;
using platform::Paths;
using platform::Routine;
using platform::Vec3i;

namespace {
std::string at(Vec3i p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Holds the busy lock while a restore runs; released also when the routine is stopped early.
struct BusyHold {
    BusyHold() { BusyLocker::lockScreenBusy(); }
    ~BusyHold() { BusyLocker::unlockScreenBusy(); }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;
};
}  // namespace

so::PackPatternRows* CompositionPersistor::currentPackInfo() const {
    return grid ? grid->currentPackInfo() : nullptr;
}

std::optional<orm::Composition> CompositionPersistor::getCurrentComposition() {
    so::PackPatternRows* pack = currentPackInfo();
    if (!pack) {
        Log::error("CompositionPersistor: no current pack");
        return std::nullopt;
    }
    return orm::Composition::getComposition(CURRENT_COMPOSITION_NAME, pack->packName);
}

void CompositionPersistor::prepareORM() {
    // Tiles of a restore cut short would stay beside the new ones: take them off first.
    if (isRestoring()) clearTrackList(false);
    stopRestore();
    restoreId_ = startRoutine(prepareTracksProcess());
}

bool CompositionPersistor::isRestoring() const {
    return restoreId_ != 0 && platform::RoutineScheduler::main().isRunning(restoreId_);
}

void CompositionPersistor::stopRestore() {
    if (restoreId_ != 0) stopRoutine(restoreId_);
    restoreId_ = 0;
    restoring_ = false;
    restorePatterns_.clear();
}

void CompositionPersistor::onDestroy() { stopRestore(); }

Routine CompositionPersistor::prepareTracksProcess() {
    // Edits reach only rows already restored: the screen stays busy until the last one is.
    BusyHold busy;
    // Nothing of the pack opened before may be edited or cleared through this composition.
    composition = {};
    tracks.clear();
    restorePatterns_.clear();
    restoring_ = true;
    const auto current = getCurrentComposition();
    if (!current || current->ID == 0) {
        Log::error("CompositionPersistor: the composition of the pack cannot be opened");
        restoreFailed();
        co_return;
    }
    std::vector<orm::Track> restored;
    restored.reserve(ROWS);
    for (int r = 0; r < ROWS; ++r) {
        const auto track = orm::Track::getTrack(current->ID, r);
        if (!track || track->ID == 0) {
            Log::error("CompositionPersistor: cannot get track " + std::to_string(r) + " of composition " +
                       std::to_string(current->ID));
            restoreFailed();
            co_return;
        }
        restored.push_back(*track);
        rowUnreadable_ = false;
        co_await restoreTrackPresenters(*track, r);
        if (rowUnreadable_) {
            Log::error("CompositionPersistor: the cells of track " + std::to_string(r) + " cannot be read");
            restoreFailed();
            co_return;
        }
    }
    composition = *current;
    tracks = std::move(restored);
    restoring_ = false;
    restorePatterns_.clear();
    co_await NextFrame{};
}

void CompositionPersistor::restoreFailed() {
    restoring_ = false;
    restorePatterns_.clear();
    composition = {};
    tracks.clear();
    removeAllTiles();
    platform::Signals::get<StorageNotice>().dispatch(StorageNotice::NOT_OPENED_TITLE,
                                                     StorageNotice::NOT_OPENED_TEXT);
}

std::string CompositionPersistor::tileName(int row, int col, const PatternTile& tile) {
    return "rT" + std::to_string(row) + "C" + std::to_string(col) + "_" + tile.patternMark() +
           tile.numberInGroupText();
}

PatternTile* CompositionPersistor::tileForStoredCell(const orm::Cell& cell, int row, bool& isVoice) {
    isVoice = false;
    const Vec3i pos{cell.colNumber, row, 0};
    if (!grid || !inGrid(pos.x, pos.y)) {
        Log::error("CompositionPersistor: cannot restore the cell at " + at(pos));
        return nullptr;
    }
    std::optional<orm::Pattern> read;
    const std::optional<orm::Pattern>* found = &read;
    if (restoring_) {
        auto [known, added] = restorePatterns_.try_emplace(cell.patternID);
        if (added) known->second = cell.getPattern();
        found = &known->second;
    } else {
        read = cell.getPattern();
    }
    const std::optional<orm::Pattern>& pattern = *found;
    if (!pattern) {
        Log::error("CompositionPersistor: the cell at " + at(pos) + " has no pattern");
        return nullptr;
    }
    isVoice = pattern->isVoice();
    PatternTile* tile =
        isVoice ? grid->createVoicePatternTile(pattern->groupName, pattern->numberInGroup, pattern->ID)
                : grid->createPackPatternTile(pattern->groupName, pattern->numberInGroup, pattern->ID);
    if (!tile)
        Log::error("CompositionPersistor: no tile for pattern " + std::to_string(pattern->ID) + " at " +
                   at(pos));
    return tile;
}

Routine CompositionPersistor::restoreTrackPresenters(orm::Track track, int row) {
    const std::vector<orm::Cell> cells = orm::Cell::getCells(track);
    if (DBSingleton::db().lastFailed()) {
        rowUnreadable_ = true;  // the caller gives up the restore
        co_return;
    }
    for (const orm::Cell& cell : cells) {
        bool voice = false;
        PatternTile* tile = tileForStoredCell(cell, row, voice);
        if (!tile) continue;
        // A stored name that is not a plain file name is never joined into a path: the tile
        // stays without its recording, as if the file were missing.
        if (voice && voiceFilePath(tile->groupName())) {
            platform::NodeRef alive(&tile->node());
            co_await tile->reloadAudioClip();
            if (!alive) continue;
        }
        tile->node().setName(tileName(track.rowNumber, cell.colNumber, *tile));
        grid->dropPatternLogic(tile, {cell.colNumber, row, 0}, false);
    }
    co_await NextFrame{};
}

PatternTile* CompositionPersistor::getPresenterAtGridXY(int x, int y) const {
    if (!inGrid(x, y)) return nullptr;
    const Slot& s = presenters[static_cast<size_t>(x)][static_cast<size_t>(y)];
    return s.node ? s.tile : nullptr;
}

bool CompositionPersistor::isEmpty() const {
    for (const auto& column : presenters)
        for (const Slot& s : column)
            if (s.node && s.tile) return false;
    return true;
}

std::optional<int> CompositionPersistor::trackIdOfRow(int row, const char* what) const {
    if (row >= 0 && static_cast<size_t>(row) < tracks.size()) return tracks[static_cast<size_t>(row)].ID;
    Log::error(std::string("CompositionPersistor: ") + what + " before the composition's tracks exist (row " +
               std::to_string(row) + ")");
    return std::nullopt;
}

void CompositionPersistor::writeRefused(const std::string& what) {
    Log::error("CompositionPersistor: the database refused " + what + ": " + DBSingleton::db().lastError());
    platform::Signals::get<StorageNotice>().dispatch(StorageNotice::NOT_SAVED_TITLE,
                                                     StorageNotice::NOT_SAVED_TEXT);
    putGridBackAsStored();
}

void CompositionPersistor::editWithoutComposition(const std::string& what) {
    Log::error("CompositionPersistor: " + what + " refused: no composition is open");
    platform::Signals::get<StorageNotice>().dispatch(StorageNotice::NOT_OPENED_TITLE,
                                                     StorageNotice::NOT_OPENED_TEXT);
}

bool CompositionPersistor::setPresenterAtGridPos(PatternTile* presenter, Vec3i gridPos, bool changeDB) {
    VZ_ASSERT(inGrid(gridPos.x, gridPos.y), "a tile is stored at or taken from a cell outside the grid");
    if (!inGrid(gridPos.x, gridPos.y)) {
        Log::error("CompositionPersistor: position " + at(gridPos) + " is outside the grid");
        return false;
    }
    if (changeDB && presenter) {
        if (getPresenterAtGridPos(gridPos) == presenter) return true;  // stored there already
        // A tile whose pick-up was refused is still stored where it came from: that cell goes first.
        for (int x = 0; x < COLS; ++x)
            for (int y = 0; y < ROWS; ++y)
                if (getPresenterAtGridXY(x, y) == presenter && !pullPresenterAtGridPos({x, y, 0})) {
                    if (grid) grid->dropPatternLogic(presenter, {x, y, 0}, false);  // shown where stored
                    return false;
                }
        if (!hasComposition()) {
            editWithoutComposition("storing a cell at " + at(gridPos));
            presenter->node().destroy();
            return false;
        }
        const int trackID = tracks[static_cast<size_t>(gridPos.y)].ID;
        if (orm::Cell::insertCell(trackID, presenter->patternID(), gridPos.x) != 1) {
            // Never a tile that is not stored.
            presenter->node().destroy();
            writeRefused("the cell at " + at(gridPos));
            return false;
        }
    }
    Slot& s = presenters[static_cast<size_t>(gridPos.x)][static_cast<size_t>(gridPos.y)];
    s.tile = presenter;
    s.node = presenter ? platform::NodeRef(&presenter->node()) : platform::NodeRef();
    trackListWasChanged(true);
    return true;
}

bool CompositionPersistor::pullPresenterAtGridPos(Vec3i gridPos) {
    VZ_ASSERT(inGrid(gridPos.x, gridPos.y), "a tile is stored at or taken from a cell outside the grid");
    if (!inGrid(gridPos.x, gridPos.y)) {
        Log::error("CompositionPersistor: position " + at(gridPos) + " is outside the grid");
        return false;
    }
    if (!hasComposition()) {
        editWithoutComposition("moving the tile at " + at(gridPos));
        return false;
    }
    if (orm::Cell::deleteCell(tracks[static_cast<size_t>(gridPos.y)].ID, gridPos.x) < 0) {
        writeRefused("taking up the cell at " + at(gridPos));
        return false;
    }
    presenters[static_cast<size_t>(gridPos.x)][static_cast<size_t>(gridPos.y)] = Slot{};
    return true;
}

std::optional<std::string> CompositionPersistor::voiceFilePath(const std::string& fileName) {
    if (!Paths::isPlainFileName(fileName)) {
        Log::error("Refusing voice recording name \"" + fileName +
                   "\": not a plain file name; treated as missing");
        return std::nullopt;
    }
    return Paths::join(Paths::dataDir(), fileName);
}

bool CompositionPersistor::isRecordingFileName(const std::string& fileName) {
    static constexpr std::string_view suffix = "_microphone.wav";
    if (fileName.size() <= suffix.size() || !fileName.ends_with(suffix)) return false;
    const std::string_view stem(fileName.data(), fileName.size() - suffix.size());
    // A start time, and for a second take within the same second "-" and a number.
    const size_t dash = stem.find('-');
    const std::string_view time = stem.substr(0, dash);
    const std::string_view take =
        dash == std::string_view::npos ? std::string_view("1") : stem.substr(dash + 1);
    if (time.empty() || take.empty()) return false;
    for (std::string_view part : {time, take})
        for (char c : part)
            if (c < '0' || c > '9') return false;
    return true;
}

void CompositionPersistor::deleteRecordingFile(const std::string& fileName) {
    if (!isRecordingFileName(fileName)) {
        Log::warning("Not deleting \"" + fileName + "\": it is not named as a recording of this app");
        return;
    }
    const auto path = voiceFilePath(fileName);
    if (!path) return;
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    if (ec) Log::warning("Cannot delete " + *path + ": " + ec.message());
}

bool CompositionPersistor::destroyPresenterAtGridPos(Vec3i gridPos, bool deleteFromDB) {
    PatternTile* tile = getPresenterAtGridPos(gridPos);
    if (!tile) {
        Log::warning("CompositionPersistor: no tile to destroy at " + at(gridPos));
        return false;
    }
    if (deleteFromDB) {
        if (!hasComposition()) {
            editWithoutComposition("removing the tile at " + at(gridPos));
            return false;
        }
        const int trackID = tracks[static_cast<size_t>(gridPos.y)].ID;
        bool stored = true;
        std::string recording;  // deleted once its row has gone
        if (tile->isVoice()) {
            const auto cell = orm::Cell::getCell(trackID, gridPos.x);
            const auto pattern = cell ? orm::Pattern::getPattern(cell->patternID) : std::nullopt;
            if (!pattern) {
                Log::error("CompositionPersistor: no stored voice cell at " + at(gridPos));
                stored = orm::Cell::deleteCell(trackID, gridPos.x) >= 0;
            } else if (orm::Cell::getCellsByPatternID(pattern->ID).size() == 1) {
                // The recording's last use: its pattern goes, the cascade takes the cell, then the file.
                stored = DBSingleton::db().deleteRecord(*pattern) >= 0;
                recording = pattern->groupName;
            } else {
                stored = orm::Cell::deleteCell(trackID, gridPos.x) >= 0;
            }
        } else {
            stored = orm::Cell::deleteCell(trackID, gridPos.x) >= 0;
        }
        if (!stored) {
            writeRefused("removing the tile at " + at(gridPos));
            return false;
        }
        if (!recording.empty()) deleteRecordingFile(recording);
    }
    presenters[static_cast<size_t>(gridPos.x)][static_cast<size_t>(gridPos.y)] = Slot{};
    tile->node().destroy();
    return true;
}

void CompositionPersistor::forgetPickedUpTile(const PatternTile& tile) {
    if (!tile.isVoice() || !hasComposition()) return;  // a pack tile's cell went at the pick-up
    const auto pattern = orm::Pattern::getPattern(tile.patternID());
    if (!pattern) return;
    const auto uses = orm::Cell::getCellsByPatternID(pattern->ID);
    if (DBSingleton::db().lastFailed() || !uses.empty()) return;  // still placed elsewhere
    if (DBSingleton::db().deleteRecord(*pattern) < 0) {
        writeRefused("removing the recording " + pattern->groupName);
        return;
    }
    deleteRecordingFile(pattern->groupName);
}

void CompositionPersistor::removeAllTiles() {
    for (int x = 0; x < COLS; ++x)
        for (int y = 0; y < ROWS; ++y) {
            Slot& s = presenters[static_cast<size_t>(x)][static_cast<size_t>(y)];
            if (s.node) s.node->destroy();
            s = Slot{};
        }
    if (grid) grid->clearNotInGridPresenters();
}

bool CompositionPersistor::clearTrackList(bool deleteFromDB) {
    // A tile in a finger's drag has no cell: stored back first, it is not lost with the pack.
    if (grid) grid->putBackDraggedTiles();
    // A restore still running would place tiles of cells that are going.
    stopRestore();
    if (deleteFromDB) {
        if (!hasComposition()) {
            editWithoutComposition("clearing the grid");
            return false;
        }
        // Every row first, in one transaction; the recording files only once it is committed.
        auto& db = DBSingleton::db();
        const bool own = !db.inTransaction();
        if (own && !db.beginTransaction()) {
            writeRefused("clearing the grid");
            return false;
        }
        std::vector<std::string> recordings;
        bool ok = false;
        if (const auto voiceIDs = composition.getVoicePatternIDs();
            voiceIDs && composition.clearComposition() >= 0) {
            ok = true;
            for (int id : *voiceIDs) {
                const auto pattern = orm::Pattern::getPattern(id);
                const auto uses = orm::Cell::getCellsByPatternID(id);
                if (!pattern || db.lastFailed()) {
                    ok = false;
                    break;
                }
                if (!uses.empty()) continue;  // still placed elsewhere
                if (db.deleteRecord(*pattern) < 0) {
                    ok = false;
                    break;
                }
                recordings.push_back(pattern->groupName);
            }
        }
        if (ok && own) ok = db.commit();
        if (!ok) {
            if (own && db.inTransaction()) db.rollback();
            writeRefused("clearing the grid");
            return false;
        }
        for (const std::string& r : recordings) deleteRecordingFile(r);
    }
    removeAllTiles();
    trackListWasChanged(true);
    return true;
}

PatternTile* CompositionPersistor::createNewVoicePresenterAtPos(Vec3i gridPos, const std::string& fileName) {
    if (!grid || !inGrid(gridPos.x, gridPos.y)) {
        Log::error("CompositionPersistor: cannot create a voice tile at " + at(gridPos));
        return nullptr;
    }
    if (!voiceFilePath(fileName)) return nullptr;
    if (!hasComposition()) {
        editWithoutComposition("creating a voice tile at " + at(gridPos));
        return nullptr;
    }
    const int trackID = tracks[static_cast<size_t>(gridPos.y)].ID;
    if (!orm::Pattern::insertCellWithNewVoicePattern(composition.ID, trackID, gridPos.x, fileName)) {
        writeRefused("the recording " + fileName + " at " + at(gridPos));
        return nullptr;
    }
    const auto cell = orm::Cell::getCell(trackID, gridPos.x);
    const auto pattern = cell ? cell->getPattern() : std::nullopt;
    if (!pattern) {
        Log::error("CompositionPersistor: the new voice pattern for " + fileName + " cannot be read back");
        return nullptr;
    }
    PatternTile* tile = grid->createVoicePatternTile(fileName, pattern->numberInGroup, pattern->ID);
    if (!tile) {
        // Keep the database as the grid shows it: no tile, no stored recording.
        Log::error("CompositionPersistor: no voice tile for " + fileName);
        if (DBSingleton::db().deleteRecord(*pattern) < 0) writeRefused("removing the recording " + fileName);
        return nullptr;
    }
    tile->node().setName(tileName(gridPos.y, gridPos.x, *tile));
    grid->dropPatternLogic(tile, gridPos, false);
    return tile;
}

bool CompositionPersistor::putGridBackAsStored() {
    if (!hasComposition() || !grid) return false;
    for (int r = 0; r < ROWS; ++r) {
        const std::vector<orm::Cell> cells = orm::Cell::getCells(tracks[static_cast<size_t>(r)]);
        if (DBSingleton::db().lastFailed()) {
            Log::error("CompositionPersistor: the stored cells of row " + std::to_string(r) +
                       " cannot be read");
            return false;
        }
        std::map<int, const orm::Cell*> stored;  // column -> cell
        for (const orm::Cell& c : cells)
            if (inGrid(c.colNumber, r)) stored.emplace(c.colNumber, &c);
        for (int x = 0; x < COLS; ++x) {
            PatternTile* tile = getPresenterAtGridXY(x, r);
            const auto it = stored.find(x);
            const bool keep = tile && it != stored.end() && it->second->patternID == tile->patternID();
            if (tile && !keep) {
                presenters[static_cast<size_t>(x)][static_cast<size_t>(r)] = Slot{};
                tile->node().destroy();
            }
            if (keep || it == stored.end()) continue;
            bool voice = false;
            PatternTile* back = tileForStoredCell(*it->second, r, voice);
            if (!back) continue;
            back->node().setName(tileName(r, x, *back));
            grid->dropPatternLogic(back, {x, r, 0}, false);
            if (voice && voiceFilePath(back->groupName())) back->startRoutine(back->reloadAudioClip());
        }
    }
    trackListWasChanged(true);
    return true;
}

std::vector<orm::Group> CompositionPersistor::getGroupsInComposition() const {
    return composition.getGroups();
}

void CompositionPersistor::trackListWasChanged(bool value) {
    _trackListWasChanged = value;
    if (onTrackListChangeHandle) onTrackListChangeHandle();
}

}  // namespace vz::comp
