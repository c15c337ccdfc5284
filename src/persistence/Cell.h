#pragma once
// A placed pattern: pattern `patternID` at column `colNumber` of track `trackID`. No key of its
// own; one cell per (track, column) is the grid's rule, not the table's.
#include <optional>
#include <string>
#include <vector>

#include "persistence/DbColumn.h"

namespace vz::orm {

struct Pattern;
struct Track;

struct Cell {
    int trackID = 0;
    int patternID = 0;
    int colNumber = 0;  // grid column, 0..148

    static const std::vector<DbColumn<Cell>>& columns();

    static constexpr const char* CREATE_SQL =
        "\nCREATE TABLE IF NOT EXISTS Cell(\ntrackID integer,\npatternID integer,\ncolNumber "
        "integer,\nFOREIGN KEY "
        "(trackID) REFERENCES Track(ID) ON DELETE CASCADE,\nFOREIGN KEY (patternID) REFERENCES Pattern(ID) "
        "ON DELETE "
        "CASCADE \n); \n";
    static constexpr const char* CREATE_IDX1_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__Cell_trackID on Cell(trackID);";
    static constexpr const char* CREATE_IDX2_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__Cell_patternID on Cell(patternID);\n";
    static constexpr const char* INSERT_SQL =
        "\nINSERT INTO Cell(trackID, patternID, colNumber) VALUES(?, ?, ?);\n";
    static constexpr const char* DELETE_SQL = "\nDELETE FROM Cell WHERE trackID=? AND colNumber=? ;\n";
    static constexpr const char* SELECT_CELLS_IN_TRACK_SQL = "\nSELECT * FROM Cell WHERE trackID=?\n";
    static constexpr const char* SELECT_CELL_BY_TRACK_AND_COL_SQL =
        "\nSELECT * FROM Cell WHERE trackID=? AND colNumber=?; \n";
    static constexpr const char* SELECT_CELLS_BY_PATTERN_ID = "\nSELECT * FROM Cell WHERE patternID=?; \n";

    // Changed rows: 1 on success.
    static int insertCell(int trackID, int patternID, int colNumber);
    // Removes every cell of the track at that column; changed rows.
    static int deleteCell(int trackID, int colNumber);
    static std::optional<Cell> getCell(int trackID, int colNumber);
    // The track's cells, in the database's order.
    static std::vector<Cell> getCells(const Track& track);
    static std::vector<Cell> getCellsByPatternID(int patternID);
    // The pattern this cell places.
    std::optional<Pattern> getPattern() const;
};

}  // namespace vz::orm
