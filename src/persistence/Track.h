#pragma once
// One grid row of a composition.
#include <optional>
#include <string>
#include <vector>

#include "persistence/DbColumn.h"

namespace vz::orm {

struct Track {
    int ID = 0;
    int compositionID = 0;
    int rowNumber = 0;  // grid row, 0..14

    static constexpr const char* TABLE_NAME = "Track";
    static const std::vector<DbColumn<Track>>& columns();

    static constexpr const char* CREATE_SQL =
        "\nCREATE TABLE IF NOT EXISTS Track(\nID INTEGER PRIMARY KEY ASC,\ncompositionID INTEGER,\nrowNumber "
        "INTEGER,\nUNIQUE (compositionID, rowNumber),\nFOREIGN KEY (compositionID) REFERENCES "
        "Composition(ID) ON DELETE "
        "CASCADE \n); \n";
    static constexpr const char* CREATE_IDX_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__Track_compositionID on Track(compositionID);\n";
    static constexpr const char* INSERT_OR_IGNORE_SQL =
        "\nINSERT OR IGNORE INTO Track(compositionID, rowNumber) VALUES(?, ?);\n";
    static constexpr const char* SELECT_TRACK_SQL =
        "\nSELECT\nID,\ncompositionID,\nrowNumber\nFROM Track \nwhere\ncompositionID=? AND rowNumber=?;\n";
    static constexpr const char* SELECT_TRACKS_OF_COMPOSITION_SQL =
        "select * from Track where compositionID = ?";

    // The track (compositionID, rowNumber), created on first request. Absent only when the
    // database fails (logged).
    static std::optional<Track> getTrack(int compositionID, int rowNumber);
    // Every track of the composition, in the database's order.
    static std::vector<Track> getTracks(int compositionID);
};

}  // namespace vz::orm
