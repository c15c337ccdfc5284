/*
 * Runs the Cell table's fixed statements through the shared database and turns the resulting rows
 * into Cell values.
 */
#include "persistence/Cell.h"

#include "persistence/DBSingleton.h"
#include "persistence/Pattern.h"
#include "persistence/Track.h"

namespace vz::orm {

const std::vector<DbColumn<Cell>>& Cell::columns() {
    static const std::vector<DbColumn<Cell>> c{column<&Cell::trackID>("trackID"),
                                               column<&Cell::patternID>("patternID"),
                                               column<&Cell::colNumber>("colNumber")};
    return c;
}

int Cell::insertCell(int trackID, int patternID, int colNumber) {
    return DBSingleton::db().execute(INSERT_SQL, {trackID, patternID, colNumber});
}

// A result of 0 means that no cell was there, which the persistor accepts; it treats only a
// negative count as failure.
int Cell::deleteCell(int trackID, int colNumber) {
    return DBSingleton::db().execute(DELETE_SQL, {trackID, colNumber});
}

std::optional<Cell> Cell::getCell(int trackID, int colNumber) {
    return DBSingleton::db().queryFirstRecord<Cell>(SELECT_CELL_BY_TRACK_AND_COL_SQL, {trackID, colNumber});
}

// An empty list can mean a track without cells or a failed query, so callers ask lastFailed()
// before running another one.
std::vector<Cell> Cell::getCells(const Track& track) {
    return DBSingleton::db().queryRecords<Cell>(SELECT_CELLS_IN_TRACK_SQL, {track.ID});
}

std::vector<Cell> Cell::getCellsByPatternID(int patternID) {
    return DBSingleton::db().queryRecords<Cell>(SELECT_CELLS_BY_PATTERN_ID, {patternID});
}

std::optional<Pattern> Cell::getPattern() const { return Pattern::getPattern(patternID); }

}  // namespace vz::orm
