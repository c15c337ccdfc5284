#include "persistence/CompositionPersistor.h"

#include <filesystem>
#include <system_error>

#include "palette/PackInfo.h"
#include "persistence/Cell.h"
#include "persistence/CompositionGrid.h"
#include "persistence/DBSingleton.h"
#include "persistence/Pattern.h"
#include "persistence/PatternTile.h"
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
}  // namespace

so::PackInfo* CompositionPersistor::currentPackInfo() const {
    return grid ? grid->currentPackInfo() : nullptr;
}

std::optional<orm::Composition> CompositionPersistor::getCurrentComposition() {
    so::PackInfo* pack = currentPackInfo();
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
}

void CompositionPersistor::onDestroy() { stopRestore(); }

Routine CompositionPersistor::prepareTracksProcess() {
    const auto current = getCurrentComposition();
    tracks.clear();
    if (!current) co_return;
    composition = *current;
    tracks.reserve(ROWS);
    for (int r = 0; r < ROWS; ++r) {
        const auto track = orm::Track::getTrack(composition.ID, r);
        if (!track) {
            Log::error("CompositionPersistor: cannot get track " + std::to_string(r) + " of composition " +
                       std::to_string(composition.ID));
            co_return;
        }
        tracks.push_back(*track);
        co_await restoreTrackPresenters(*track, r);
    }
    co_await NextFrame{};
}

std::string CompositionPersistor::tileName(int row, int col, const PatternTile& tile) {
    return "rT" + std::to_string(row) + "C" + std::to_string(col) + "_" + tile.patternMark() +
           tile.numberInGroupText();
}

Routine CompositionPersistor::restoreTrackPresenters(orm::Track track, int row) {
    const std::vector<orm::Cell> cells = orm::Cell::getCells(track);
    for (const orm::Cell& cell : cells) {
        const Vec3i pos{cell.colNumber, row, 0};
        if (!grid || !inGrid(pos.x, pos.y)) {
            Log::error("CompositionPersistor: cannot restore the cell at " + at(pos));
            continue;
        }
        const auto pattern = cell.getPattern();
        if (!pattern) {
            Log::error("CompositionPersistor: the cell at " + at(pos) + " has no pattern");
            continue;
        }
        PatternTile* tile = nullptr;
        if (!pattern->isVoice()) {
            tile = grid->createPackPatternTile(pattern->groupName, pattern->numberInGroup, pattern->ID);
        } else {
            tile = grid->createVoicePatternTile(pattern->groupName, pattern->numberInGroup, pattern->ID);
            // A stored name that is not a plain file name is never joined into a path: the tile
            // stays without its recording, as if the file were missing.
            if (tile && voiceFilePath(pattern->groupName)) co_await tile->reloadAudioClip();
        }
        if (!tile) {
            Log::error("CompositionPersistor: no tile for pattern " + std::to_string(pattern->ID) + " at " +
                       at(pos));
            continue;
        }
        tile->node().setName(tileName(track.rowNumber, cell.colNumber, *tile));
        grid->dropPatternLogic(tile, pos, false);
    }
    co_await NextFrame{};
}

PatternTile* CompositionPersistor::getPresenterAtGridXY(int x, int y) const {
    if (!inGrid(x, y)) return nullptr;
    const Slot& s = presenters[static_cast<size_t>(x)][static_cast<size_t>(y)];
    return s.node ? s.tile : nullptr;
}

std::optional<int> CompositionPersistor::trackIdOfRow(int row, const char* what) const {
    if (row >= 0 && static_cast<size_t>(row) < tracks.size()) return tracks[static_cast<size_t>(row)].ID;
    Log::error(std::string("CompositionPersistor: ") + what + " before the composition's tracks exist (row " +
               std::to_string(row) + ")");
    return std::nullopt;
}

void CompositionPersistor::setPresenterAtGridPos(PatternTile* presenter, Vec3i gridPos, bool changeDB) {
    if (!inGrid(gridPos.x, gridPos.y)) {
        Log::error("CompositionPersistor: position " + at(gridPos) + " is outside the grid");
        return;
    }
    Slot& s = presenters[static_cast<size_t>(gridPos.x)][static_cast<size_t>(gridPos.y)];
    s.tile = presenter;
    s.node = presenter ? platform::NodeRef(&presenter->node()) : platform::NodeRef();
    if (changeDB && presenter) {
        if (const auto trackID = trackIdOfRow(gridPos.y, "storing a cell"))
            orm::Cell::insertCell(*trackID, presenter->patternID(), gridPos.x);
    }
    trackListWasChanged(true);
}

void CompositionPersistor::pullPresenterAtGridPos(Vec3i gridPos) {
    if (!inGrid(gridPos.x, gridPos.y)) {
        Log::error("CompositionPersistor: position " + at(gridPos) + " is outside the grid");
        return;
    }
    presenters[static_cast<size_t>(gridPos.x)][static_cast<size_t>(gridPos.y)] = Slot{};
    if (const auto trackID = trackIdOfRow(gridPos.y, "deleting a cell"))
        orm::Cell::deleteCell(*trackID, gridPos.x);
}

std::optional<std::string> CompositionPersistor::voiceFilePath(const std::string& fileName) {
    if (!Paths::isPlainFileName(fileName)) {
        Log::error("Refusing voice recording name \"" + fileName +
                   "\": not a plain file name; treated as missing");
        return std::nullopt;
    }
    return Paths::join(Paths::dataDir(), fileName);
}

void CompositionPersistor::destroyPresenterAtGridPos(Vec3i gridPos, bool deleteFromDB) {
    PatternTile* tile = getPresenterAtGridPos(gridPos);
    if (!tile) {
        Log::warning("CompositionPersistor: no tile to destroy at " + at(gridPos));
        return;
    }
    if (deleteFromDB) {
        if (const auto trackID = trackIdOfRow(gridPos.y, "deleting a cell")) {
            if (tile->isVoice()) {
                const auto cell = orm::Cell::getCell(*trackID, gridPos.x);
                const auto pattern = cell ? orm::Pattern::getPattern(cell->patternID) : std::nullopt;
                if (!pattern) {
                    Log::error("CompositionPersistor: no stored voice cell at " + at(gridPos));
                } else if (orm::Cell::getCellsByPatternID(pattern->ID).size() == 1) {
                    // The recording's last use: its file and pattern go; the cascade takes the cell.
                    if (const auto path = voiceFilePath(tile->groupName())) {
                        std::error_code ec;
                        std::filesystem::remove(*path, ec);
                        if (ec) Log::warning("Cannot delete " + *path + ": " + ec.message());
                    }
                    DBSingleton::db().deleteRecord(*pattern);
                } else {
                    orm::Cell::deleteCell(*trackID, gridPos.x);
                }
            } else {
                orm::Cell::deleteCell(*trackID, gridPos.x);
            }
        }
    }
    presenters[static_cast<size_t>(gridPos.x)][static_cast<size_t>(gridPos.y)] = Slot{};
    tile->node().destroy();
}

void CompositionPersistor::clearTrackList(bool deleteFromDB) {
    // A restore still running would place tiles of cells that are going.
    stopRestore();
    for (int x = 0; x < COLS; ++x) {
        for (int y = 0; y < ROWS; ++y) {
            PatternTile* tile = getPresenterAtGridXY(x, y);
            if (tile) destroyPresenterAtGridPos({x, y, 0}, deleteFromDB && tile->isVoice());
        }
    }
    if (deleteFromDB && composition.ID != 0) composition.clearComposition();
    if (grid) grid->clearNotInGridPresenters();
    trackListWasChanged(true);
}

PatternTile* CompositionPersistor::createNewVoicePresenterAtPos(Vec3i gridPos, const std::string& fileName) {
    if (!grid || !inGrid(gridPos.x, gridPos.y)) {
        Log::error("CompositionPersistor: cannot create a voice tile at " + at(gridPos));
        return nullptr;
    }
    if (!voiceFilePath(fileName)) return nullptr;
    const auto trackID = trackIdOfRow(gridPos.y, "creating a voice tile");
    if (!trackID) return nullptr;
    if (!orm::Pattern::insertCellWithNewVoicePattern(composition.ID, *trackID, gridPos.x, fileName))
        return nullptr;
    const auto cell = orm::Cell::getCell(*trackID, gridPos.x);
    const auto pattern = cell ? cell->getPattern() : std::nullopt;
    if (!pattern) {
        Log::error("CompositionPersistor: the new voice pattern for " + fileName + " cannot be read back");
        return nullptr;
    }
    PatternTile* tile = grid->createVoicePatternTile(fileName, pattern->numberInGroup, pattern->ID);
    if (!tile) {
        // Keep the database as the grid shows it: no tile, no stored recording.
        Log::error("CompositionPersistor: no voice tile for " + fileName);
        DBSingleton::db().deleteRecord(*pattern);
        return nullptr;
    }
    tile->node().setName(tileName(gridPos.y, gridPos.x, *tile));
    grid->dropPatternLogic(tile, gridPos, false);
    return tile;
}

std::vector<orm::Group> CompositionPersistor::getGroupsInComposition() const {
    return composition.getGroups();
}

void CompositionPersistor::trackListWasChanged(bool value) {
    _trackListWasChanged = value;
    if (onTrackListChangeHandle) onTrackListChangeHandle();
}

}  // namespace vz::comp
