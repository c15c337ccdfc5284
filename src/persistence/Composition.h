#pragma once
// A stored composition: one per pack, named "__CURRENT__" by the persistor.
#include <optional>
#include <string>
#include <vector>

#include "persistence/DbColumn.h"

namespace vz::orm {

struct Group;

struct Composition {
    int ID = 0;
    std::string name;
    std::string packName;

    static constexpr const char* TABLE_NAME = "Composition";
    static const std::vector<DbColumn<Composition>>& columns();

    static constexpr const char* CREATE_SQL =
        "\nCREATE TABLE IF NOT EXISTS Composition(\nID INTEGER PRIMARY KEY ASC,\nname VARCHAR,\npackName "
        "VARCHAR,\nUNIQUE "
        "(name, packName)\n);\n";
    static constexpr const char* CREATE_IDX_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__Composition_packName on Composition(packName);\n";
    static constexpr const char* INSERT_OR_IGNORE_SQL =
        "\nINSERT OR IGNORE INTO Composition(name, packName) VALUES(?, ?);\n";
    static constexpr const char* SELECT_COMPOSITION_SQL =
        "\nSELECT\nID,\nname,\npackName\nFROM Composition \nwhere\nname=? AND packName=?;\n";
    static constexpr const char* SELECT_GROUPNAMES_FROM_COMPOSITION =
        "\nselect\ndistinct(groupName)\nfrom\nComposition cmp\njoin Track t on t.compositionID = "
        "cmp.ID\njoin Cell c on "
        "c.trackID = t.ID\njoin Pattern p on p.ID = c.patternID \nwhere cmp.ID = ?\n";
    static constexpr const char* SELECT_VOICE_PATTERN_IDS_IN_COMPOSITION =
        "\nSELECT DISTINCT p.ID FROM Pattern p\njoin Cell c on c.patternID = p.ID\njoin Track t on t.ID = "
        "c.trackID\nwhere t.compositionID = ? AND p.packName = 'VOICE';\n";
    static constexpr const char* DELETE_CELLS_FROM_COMPOSITION =
        "\nDELETE FROM Cell\nWHERE trackID IN (SELECT ID FROM Track WHERE compositionID=?);\n";

    // The composition (name, packName), created on first request. Absent only when the
    // database fails (logged).
    static std::optional<Composition> getComposition(const std::string& name, const std::string& packName);
    // Deletes every cell of every track of this composition; returns the rows deleted (-1 on failure).
    int clearComposition() const;
    // IDs of the voice patterns placed anywhere in this composition; absent when the query fails.
    std::optional<std::vector<int>> getVoicePatternIDs() const;
    // Distinct group names of the patterns placed anywhere in this composition (file names for
    // voice patterns), in the database's order.
    std::vector<Group> getGroups() const;
};

}  // namespace vz::orm
