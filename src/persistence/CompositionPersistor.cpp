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
    // A copy would unlock a second time for a single lock.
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
    // After clearTrackList the id is already 0; otherwise this drops the id of a routine that has
    // ended.
    stopRestore();
    restoreId_ = startRoutine(prepareTracksProcess());
}

// The id stays set when a restore ends by itself, so the scheduler is asked as well.
bool CompositionPersistor::isRestoring() const {
    return restoreId_ != 0 && platform::RoutineScheduler::main().isRunning(restoreId_);
}

void CompositionPersistor::stopRestore() {
    if (restoreId_ != 0) stopRoutine(restoreId_);
    restoreId_ = 0;
    // A routine stopped halfway never reaches its own reset. Left true, the flag would make
    // tileForStoredCell use the pattern cache outside a restore.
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
    shown_ = false;
    endStepGroup();
    refreshJournal();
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
    shown_ = true;
    refreshJournal();
    co_await NextFrame{};
}

void CompositionPersistor::restoreFailed() {
    restoring_ = false;
    shown_ = false;
    restorePatterns_.clear();
    composition = {};
    tracks.clear();
    removeAllTiles();
    platform::Signals::get<StorageNotice>().dispatch(StorageNotice::NOT_OPENED_TITLE,
                                                     StorageNotice::NOT_OPENED_TEXT);
}

// Row 2, column 5, mark "A" and number text "3" give "rT2C5_A3".
std::string CompositionPersistor::tileName(int row, int col, const PatternTile& tile) {
    return "rT" + std::to_string(row) + "C" + std::to_string(col) + "_" + tile.patternMark() +
           tile.numberInGroupText();
}

// Makes a tile for a stored cell without placing it. Null means that the cell is to be skipped;
// its row stays in the database. The flag isVoice tells the caller that a recording still has to
// be loaded.
PatternTile* CompositionPersistor::tileForStoredCell(const orm::Cell& cell, int row, bool& isVoice) {
    isVoice = false;
    const Vec3i pos{cell.colNumber, row, 0};
    if (!grid || !inGrid(pos.x, pos.y)) {
        Log::error("CompositionPersistor: cannot restore the cell at " + at(pos));
        return nullptr;
    }
    std::optional<orm::Pattern> read;
    // Points at the local value or into the cache, so a cached pattern is used without a copy.
    const std::optional<orm::Pattern>* found = &read;
    if (restoring_) {
        // During a restore each distinct pattern is queried once: one placed in 20 cells costs one
        // read. A lookup that finds nothing is remembered too, as an empty optional.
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

// The track is taken by value because a coroutine keeps its own copy of such parameters across
// suspensions and then does not depend on the caller's variable.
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
            // Loading can suspend this routine, and the tile may be destroyed meanwhile. The
            // reference then tests false and the tile pointer is not used again.
            platform::NodeRef alive(&tile->node());
            co_await tile->reloadAudioClip();
            if (!alive) continue;
        }
        tile->node().setName(tileName(track.rowNumber, cell.colNumber, *tile));
        // The cell is already stored, hence false for changeDB: a second insert would add a
        // duplicate row, which the table does not forbid.
        grid->dropPatternLogic(tile, {cell.colNumber, row, 0}, false);
    }
    co_await NextFrame{};
}

PatternTile* CompositionPersistor::getPresenterAtGridXY(int x, int y) const {
    if (!inGrid(x, y)) return nullptr;
    const Slot& s = presenters[static_cast<size_t>(x)][static_cast<size_t>(y)];
    // A slot whose node was destroyed elsewhere reads as empty, so a stale tile pointer is not
    // handed out.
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
    // The error text is read before putGridBackAsStored runs further queries.
    Log::error("CompositionPersistor: the database refused " + what + ": " + DBSingleton::db().lastError());
    platform::Signals::get<StorageNotice>().dispatch(StorageNotice::NOT_SAVED_TITLE,
                                                     StorageNotice::NOT_SAVED_TEXT);
    putGridBackAsStored();
}

// Unlike writeRefused this does not rebuild the grid: without an open composition there are no
// stored rows to rebuild it from.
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
        const std::optional<Vec3i> from = takePickedUp(presenter);
        if (!hasComposition()) {
            editWithoutComposition("storing a cell at " + at(gridPos));
            presenter->node().destroy();
            return false;
        }
        // A picked-up tile dropped where it came from is still stored there.
        if (!from || *from != gridPos) {
            const int pid = presenter->patternID();
            const bool stored = storeEdit(
                (from ? "Moved " : "Added ") + tileText(*presenter), [&](std::vector<orm::CellChange>& c) {
                    if (from) c.push_back({orm::CellChange::REMOVED, from->y, from->x, pid});
                    c.push_back({orm::CellChange::ADDED, gridPos.y, gridPos.x, pid});
                    return writeChanges(c);
                });
            if (!stored) {
                // Never a tile that is not stored.
                presenter->node().destroy();
                writeRefused("the cell at " + at(gridPos));
                return false;
            }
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
    Slot& s = presenters[static_cast<size_t>(gridPos.x)][static_cast<size_t>(gridPos.y)];
    if (s.node) {
        takePickedUp(s.tile);
        pickedUp_.push_back({s.tile, s.node, gridPos});
    }
    s = Slot{};
    return true;
}

std::optional<Vec3i> CompositionPersistor::takePickedUp(const PatternTile* tile) {
    std::optional<Vec3i> home;
    std::erase_if(pickedUp_, [&](const PickedUp& p) {
        if (!p.node) return true;
        if (p.tile != tile) return false;
        home = p.home;
        return true;
    });
    return home;
}

std::vector<std::pair<PatternTile*, Vec3i>> CompositionPersistor::pickedUpTiles() const {
    std::vector<std::pair<PatternTile*, Vec3i>> out;
    for (const PickedUp& p : pickedUp_)
        if (p.node) out.emplace_back(p.tile, p.home);
    return out;
}

std::string CompositionPersistor::tileText(const PatternTile& tile) {
    if (tile.isVoice()) return "voice take " + tile.numberInGroupText();
    return tile.patternMark() + " " + tile.numberInGroupText();
}

bool CompositionPersistor::writeChanges(const std::vector<orm::CellChange>& changes) {
    for (const orm::CellChange& c : changes) {
        if (c.isMix()) {
            if (c.rowNumber < 0 || c.rowNumber >= ROWS) return false;
            if (!orm::TrackMix::fromCode(composition.ID, c.rowNumber, c.mixAfter()).store()) return false;
            continue;
        }
        if (!inGrid(c.colNumber, c.rowNumber) || static_cast<size_t>(c.rowNumber) >= tracks.size())
            return false;
        const int trackID = tracks[static_cast<size_t>(c.rowNumber)].ID;
        const bool ok = c.kind == orm::CellChange::ADDED
                            ? orm::Cell::insertCell(trackID, c.patternID, c.colNumber) == 1
                            : orm::Cell::deleteCell(trackID, c.colNumber) >= 0;
        if (!ok) return false;
    }
    return true;
}

bool CompositionPersistor::storeEdit(const std::string& label,
                                     const std::function<bool(std::vector<orm::CellChange>&)>& write) {
    auto& db = DBSingleton::db();
    const bool own = !db.inTransaction();
    if (own && !db.beginTransaction()) return false;
    std::vector<orm::CellChange> changes;
    bool ok = write(changes);
    std::optional<int> step = groupOpen_ ? groupStep_ : std::nullopt;
    if (ok && !changes.empty()) {
        if (!step) step = EditJournal::addStep(composition.ID, groupOpen_ ? groupLabel_ : label);
        ok = step && EditJournal::addChanges(*step, changes);
    }
    std::optional<std::vector<std::string>> unreferenced;
    if (ok) unreferenced = EditJournal::dropUnreferencedTakes();
    ok = ok && unreferenced;
    if (ok && own) ok = db.commit();
    if (!ok) {
        if (own && db.inTransaction()) db.rollback();
        return false;
    }
    if (groupOpen_) groupStep_ = step;
    for (const std::string& f : *unreferenced) deleteRecordingFile(f);
    refreshJournal();
    return true;
}

void CompositionPersistor::refreshJournal() {
    if (shown_ && hasComposition()) {
        depths_ = EditJournal::depths(composition.ID);
        lastStepText_ = EditJournal::lastLabel(composition.ID);
    } else {
        depths_ = {};
        lastStepText_.clear();
    }
    onJournalChanged.dispatch();
}

void CompositionPersistor::applyToGrid(const std::vector<orm::CellChange>& changes) {
    for (const orm::CellChange& c : changes) {
        if (c.isMix()) {
            if (grid) grid->applyTrackMix(orm::TrackMix::fromCode(composition.ID, c.rowNumber, c.mixAfter()));
            continue;
        }
        if (!inGrid(c.colNumber, c.rowNumber)) continue;
        Slot& s = presenters[static_cast<size_t>(c.colNumber)][static_cast<size_t>(c.rowNumber)];
        if (s.node) s.node->destroy();
        s = Slot{};
        if (c.kind != orm::CellChange::ADDED || !grid) continue;
        bool voice = false;
        const orm::Cell cell{tracks[static_cast<size_t>(c.rowNumber)].ID, c.patternID, c.colNumber};
        PatternTile* tile = tileForStoredCell(cell, c.rowNumber, voice);
        if (!tile) continue;
        tile->node().setName(tileName(c.rowNumber, c.colNumber, *tile));
        grid->dropPatternLogic(tile, {c.colNumber, c.rowNumber, 0}, false);
        if (voice && voiceFilePath(tile->groupName())) tile->startRoutine(tile->reloadAudioClip());
    }
}

bool CompositionPersistor::storeTrackMix(const std::string& label, const orm::TrackMix& before,
                                         const orm::TrackMix& after, bool merge) {
    const bool journal = shown_ && hasComposition() && !groupOpen_ && after.compositionID == composition.ID &&
                         before.code() != after.code();
    if (!journal) {
        mergeStep_ = 0;
        return after.store();
    }
    const orm::CellChange change = orm::CellChange::mix(after.rowNumber, before.code(), after.code());
    if (merge && mergeStep_ != 0 && mergeRow_ == after.rowNumber) {
        const auto last = EditJournal::lastDone(composition.ID);
        if (last && last->ID == mergeStep_ && last->changes.size() == 1 && last->changes[0].isMix()) {
            const orm::CellChange merged =
                orm::CellChange::mix(after.rowNumber, last->changes[0].mixBefore(), after.code());
            auto& db = DBSingleton::db();
            const bool own = !db.inTransaction();
            bool ok = !own || db.beginTransaction();
            ok = ok && after.store() && EditJournal::replaceOnlyChange(mergeStep_, merged) &&
                 EditJournal::relabel(mergeStep_, label);
            if (ok && own) ok = db.commit();
            if (!ok) {
                if (own && db.inTransaction()) db.rollback();
                return false;
            }
            refreshJournal();
            return true;
        }
    }
    mergeStep_ = 0;
    const bool ok = storeEdit(label, [&](std::vector<orm::CellChange>& changes) {
        if (!after.store()) return false;
        changes.push_back(change);
        return true;
    });
    if (ok && merge) {
        const auto last = EditJournal::lastDone(composition.ID);
        mergeStep_ = last ? last->ID : 0;
        mergeRow_ = after.rowNumber;
    }
    return ok;
}

std::optional<std::string> CompositionPersistor::undo() { return walk(true); }
std::optional<std::string> CompositionPersistor::redo() { return walk(false); }

std::optional<std::string> CompositionPersistor::walk(bool undoing) {
    if (!shown_ || !hasComposition() || isRestoring() || groupOpen_) return std::nullopt;
    mergeStep_ = 0;
    // A held tile is still stored where it came from: back there before the grid changes.
    if (grid && !pickedUpTiles().empty()) grid->putBackDraggedTiles();
    const auto step =
        undoing ? EditJournal::lastDone(composition.ID) : EditJournal::firstUndone(composition.ID);
    if (!step) return std::nullopt;
    std::vector<orm::CellChange> changes;
    if (undoing)
        for (auto it = step->changes.rbegin(); it != step->changes.rend(); ++it)
            changes.push_back(it->inverse());
    else
        changes = step->changes;
    auto& db = DBSingleton::db();
    const bool own = !db.inTransaction();
    bool ok = !own || db.beginTransaction();
    ok = ok && writeChanges(changes) && EditJournal::setUndone(step->ID, undoing);
    if (ok && own) ok = db.commit();
    if (!ok) {
        if (own && db.inTransaction()) db.rollback();
        writeRefused(std::string(undoing ? "undoing " : "redoing ") + step->label);
        refreshJournal();
        return std::nullopt;
    }
    applyToGrid(changes);
    trackListWasChanged(true);
    refreshJournal();
    return step->label;
}

void CompositionPersistor::beginStepGroup(const std::string& label) {
    groupOpen_ = true;
    groupLabel_ = label;
    groupStep_.reset();
}

void CompositionPersistor::endStepGroup() {
    groupOpen_ = false;
    groupStep_.reset();
}

bool CompositionPersistor::discardStepGroup() {
    const std::optional<int> stepID = groupStep_;
    endStepGroup();
    if (!stepID || !hasComposition()) return true;
    const auto step = EditJournal::lastDone(composition.ID);
    if (!step || step->ID != *stepID) return false;
    std::vector<orm::CellChange> changes;
    for (auto it = step->changes.rbegin(); it != step->changes.rend(); ++it) changes.push_back(it->inverse());
    auto& db = DBSingleton::db();
    const bool own = !db.inTransaction();
    bool ok = !own || db.beginTransaction();
    ok = ok && writeChanges(changes) && EditJournal::deleteStep(step->ID);
    std::optional<std::vector<std::string>> unreferenced;
    if (ok) unreferenced = EditJournal::dropUnreferencedTakes();
    ok = ok && unreferenced;
    if (ok && own) ok = db.commit();
    if (!ok) {
        if (own && db.inTransaction()) db.rollback();
        writeRefused("giving up " + step->label);
        refreshJournal();
        return false;
    }
    for (const std::string& f : *unreferenced) deleteRecordingFile(f);
    applyToGrid(changes);
    trackListWasChanged(true);
    refreshJournal();
    return true;
}

// A returned path says only that the name may be joined to the data directory, not that the file
// exists.
std::optional<std::string> CompositionPersistor::voiceFilePath(const std::string& fileName) {
    if (!Paths::isPlainFileName(fileName)) {
        Log::error("Refusing voice recording name \"" + fileName +
                   "\": not a plain file name; treated as missing");
        return std::nullopt;
    }
    return Paths::join(Paths::dataDir(), fileName);
}

// Accepts "120_microphone.wav" and "120-2_microphone.wav". Rejects "120-_microphone.wav", whose
// take is empty, and "1-2-3_microphone.wav", because the split is at the first dash and the take
// "2-3" is not all digits.
bool CompositionPersistor::isRecordingFileName(const std::string& fileName) {
    static constexpr std::string_view suffix = "_microphone.wav";
    // At least one character must precede the suffix, which also keeps the subtraction below from
    // wrapping round.
    if (fileName.size() <= suffix.size() || !fileName.ends_with(suffix)) return false;
    const std::string_view stem(fileName.data(), fileName.size() - suffix.size());
    // A start time, and for a second take within the same second "-" and a number.
    const size_t dash = stem.find('-');
    const std::string_view time = stem.substr(0, dash);
    // Without a dash the take is set to "1", so the checks below serve both forms.
    const std::string_view take =
        dash == std::string_view::npos ? std::string_view("1") : stem.substr(dash + 1);
    if (time.empty() || take.empty()) return false;
    for (std::string_view part : {time, take})
        for (char c : part)
            if (c < '0' || c > '9') return false;
    return true;
}

bool CompositionPersistor::deleteRecordingFile(const std::string& fileName) {
    if (!isRecordingFileName(fileName)) {
        Log::warning("Not deleting \"" + fileName + "\": it is not named as a recording of this app");
        return false;
    }
    const auto path = voiceFilePath(fileName);
    if (!path) return false;
    std::error_code ec;
    const bool removed = std::filesystem::remove(*path, ec);
    if (ec) Log::warning("Cannot delete " + *path + ": " + ec.message());
    return removed;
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
        const bool stored = storeEdit("Removed " + tileText(*tile), [&](std::vector<orm::CellChange>& c) {
            // The pattern the database holds there, which the undo brings back.
            const auto cell = orm::Cell::getCell(trackID, gridPos.x);
            if (DBSingleton::db().lastFailed()) return false;
            if (!cell) return true;  // nothing stored: nothing to undo
            c.push_back({orm::CellChange::REMOVED, gridPos.y, gridPos.x, cell->patternID});
            return writeChanges(c);
        });
        if (!stored) {
            writeRefused("removing the tile at " + at(gridPos));
            return false;
        }
    }
    presenters[static_cast<size_t>(gridPos.x)][static_cast<size_t>(gridPos.y)] = Slot{};
    tile->node().destroy();
    return true;
}

void CompositionPersistor::forgetPickedUpTile(const PatternTile& tile) {
    const std::optional<Vec3i> home = takePickedUp(&tile);
    if (!home || !hasComposition()) return;
    const int pid = tile.patternID();
    if (!storeEdit("Removed " + tileText(tile), [&](std::vector<orm::CellChange>& c) {
            c.push_back({orm::CellChange::REMOVED, home->y, home->x, pid});
            return writeChanges(c);
        }))
        writeRefused("removing the tile at " + at(*home));
}

void CompositionPersistor::removeAllTiles() {
    for (int x = 0; x < COLS; ++x)
        for (int y = 0; y < ROWS; ++y) {
            Slot& s = presenters[static_cast<size_t>(x)][static_cast<size_t>(y)];
            if (s.node) s.node->destroy();
            s = Slot{};
        }
    pickedUp_.clear();
    if (grid) grid->clearNotInGridPresenters();
}

bool CompositionPersistor::clearTrackList(bool deleteFromDB) {
    // A tile in a finger's drag is still stored where it came from: back there first.
    if (grid) grid->putBackDraggedTiles();
    // A restore still running would place tiles of cells that are going.
    stopRestore();
    if (deleteFromDB) {
        if (!hasComposition()) {
            editWithoutComposition("clearing the grid");
            return false;
        }
        // Every row's cells in one statement and one step; the takes stay for the undo.
        const bool stored = storeEdit("Cleared all", [&](std::vector<orm::CellChange>& c) {
            for (int r = 0; r < ROWS; ++r) {
                for (const orm::Cell& cell : orm::Cell::getCells(tracks[static_cast<size_t>(r)]))
                    c.push_back({orm::CellChange::REMOVED, r, cell.colNumber, cell.patternID});
                if (DBSingleton::db().lastFailed()) return false;
            }
            return composition.clearComposition() >= 0;
        });
        if (!stored) {
            writeRefused("clearing the grid");
            return false;
        }
    } else {
        // Another pack comes: nothing of this one may be undone until it is on screen again.
        shown_ = false;
        endStepGroup();
        refreshJournal();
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
    std::optional<orm::Pattern> pattern;
    const bool stored = storeEdit("Voice take", [&](std::vector<orm::CellChange>& c) {
        if (!orm::Pattern::insertVoicePatternAndCell(composition.ID, trackID, gridPos.x, fileName))
            return false;
        const auto cell = orm::Cell::getCell(trackID, gridPos.x);
        pattern = cell ? cell->getPattern() : std::nullopt;
        if (!pattern) {
            Log::error("CompositionPersistor: the new voice pattern for " + fileName +
                       " cannot be read back");
            return false;
        }
        c.push_back({orm::CellChange::ADDED, gridPos.y, gridPos.x, pattern->ID});
        return true;
    });
    if (!stored) {
        writeRefused("the recording " + fileName + " at " + at(gridPos));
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

// Compares each slot with the stored cell of its column. If pattern 7 is stored, a tile of pattern
// 7 stays, a tile of pattern 9 is replaced by a new one, and an empty slot is filled; a tile with
// no stored cell is destroyed. A failed read ends the pass with false, leaving earlier rows
// already corrected.
bool CompositionPersistor::putGridBackAsStored() {
    if (!hasComposition() || !grid) return false;
    for (int r = 0; r < ROWS; ++r) {
        const std::vector<orm::Cell> cells = orm::Cell::getCells(tracks[static_cast<size_t>(r)]);
        if (DBSingleton::db().lastFailed()) {
            Log::error("CompositionPersistor: the stored cells of row " + std::to_string(r) +
                       " cannot be read");
            return false;
        }
        // The pointers refer into cells, which lives until this row is done. If a column is stored
        // twice, emplace keeps the first.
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
            // This method cannot suspend, so the loading runs as a routine of the tile itself: the
            // tile shows at once and its recording follows.
            if (voice && voiceFilePath(back->groupName())) back->startRoutine(back->reloadAudioClip());
        }
    }
    trackListWasChanged(true);
    return true;
}

std::vector<orm::Group> CompositionPersistor::getGroupsInComposition() const {
    return composition.getGroups();
}

// The handler is called on every call, also when the value stays the same or is false.
void CompositionPersistor::trackListWasChanged(bool value) {
    _trackListWasChanged = value;
    if (onTrackListChangeHandle) onTrackListChangeHandle();
}

}  // namespace vz::comp
