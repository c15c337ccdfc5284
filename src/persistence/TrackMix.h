#pragma once
// The mix settings of one grid row of a composition: its volume, mute and solo. A row without a
// stored record plays at the defaults (100 %, neither muted nor soloed). The table is made on
// first use, so databases of earlier versions gain it without a change to start-up.
#include <optional>
#include <vector>

#include "persistence/DbColumn.h"

namespace vz::orm {

struct TrackMix {
    int ID = 0;
    int compositionID = 0;
    int rowNumber = 0;    // grid row, 0..14
    double volume = 1.0;  // linear, 0..1.5
    int mute = 0;
    int solo = 0;

    static constexpr const char* TABLE_NAME = "TrackMix";
    static const std::vector<DbColumn<TrackMix>>& columns();

    static constexpr const char* CREATE_SQL =
        "CREATE TABLE IF NOT EXISTS TrackMix(ID INTEGER PRIMARY KEY ASC, compositionID INTEGER, rowNumber "
        "INTEGER, volume REAL DEFAULT 1, mute INTEGER DEFAULT 0, solo INTEGER DEFAULT 0, UNIQUE "
        "(compositionID, rowNumber), FOREIGN KEY (compositionID) REFERENCES Composition(ID) ON DELETE "
        "CASCADE);";
    static constexpr const char* UPSERT_SQL =
        "INSERT INTO TrackMix(compositionID, rowNumber, volume, mute, solo) VALUES(?, ?, ?, ?, ?) ON "
        "CONFLICT(compositionID, rowNumber) DO UPDATE SET volume = excluded.volume, mute = excluded.mute, "
        "solo = excluded.solo;";
    static constexpr const char* SELECT_OF_COMPOSITION_SQL =
        "SELECT * FROM TrackMix WHERE compositionID = ? ORDER BY rowNumber;";

    bool isDefault() const { return volume == 1.0 && mute == 0 && solo == 0; }
    // The settings as one number, as the edit journal keeps them (volume to a thousandth).
    int code() const;
    static TrackMix fromCode(int compositionID, int rowNumber, int code);

    // The stored settings of the composition's rows (rows at the defaults may have none). Absent,
    // logged, when the database fails.
    static std::optional<std::vector<TrackMix>> getAll(int compositionID);
    // Stores this row's settings (ID is not used). False, logged, when the database refuses.
    bool store() const;
};

}  // namespace vz::orm
