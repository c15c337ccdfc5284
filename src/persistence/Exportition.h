#pragma once
// One exported audio file, listed in My tracks.
#include <optional>
#include <string>
#include <vector>

#include "persistence/DbColumn.h"

namespace vz::orm {

struct Composition;

struct Exportition {
    int ID = 0;
    int compositionID = 0;
    std::string packName;
    std::string displayName;
    std::string fileName;
    double clipLength = 0;  // rendered length in seconds; 0 while the column is still empty

    static constexpr const char* TABLE_NAME = "Exportition";
    static const std::vector<DbColumn<Exportition>>& columns();

    static constexpr const char* CREATE_SQL =
        "\nCREATE TABLE IF NOT EXISTS Exportition(\nID INTEGER PRIMARY KEY ASC,\ncompositionID "
        "INTEGER,\npackName "
        "VARCHAR,\ndisplayName VARCHAR,\nfileName VARCHAR,\nclipLength REAL,\nUNIQUE (fileName)\n);\n";
    static constexpr const char* INSERT_NEW_EXPORTITION_SQL =
        "\nINSERT INTO Exportition(compositionID, packName, displayName, fileName) VALUES(?, ?, ?, ?);\n";
    static constexpr const char* SELECT_LAST_INSERTED_SQL =
        "select * from Exportition where ROWID = last_insert_rowid();";
    static constexpr const char* UPDATE_SQL =
        "\nupdate Exportition\nset\ncompositionID = ?,\npackName = ?,\ndisplayName = ?,\nfileName = "
        "?,\nclipLength = "
        "?\nwhere ID = ?\n";
    static constexpr const char* DELETE_SQL = "delete from Exportition where ID = ?";
    static constexpr const char* SELECT_MAX_ID_IN_PACK_SQL =
        "\nselect\nCOALESCE(MAX(ID), 0)\nfrom Exportition\nwhere packName = ?\n";
    static constexpr const char* SELECT_ALL_SQL = "SELECT * FROM Exportition order by ID desc;";

    // Stores a new export of `composition` (clipLength empty until update). Absent, logged,
    // when the row cannot be stored (for instance a fileName already used) or read back.
    static std::optional<Exportition> create(const Composition& composition, const std::string& displayName,
                                             const std::string& fileName);
    // Writes every field back; changed rows, 1 on success.
    int update() const;
    // Deletes this record's row (`delete` is a keyword); changed rows. The audio file is the
    // caller's to remove.
    int remove() const;
    // One more than the highest export ID of the pack (1 when it has none): the number proposed
    // in a new track name.
    static int nextID(const std::string& packName);
    // Every export, newest first.
    static std::vector<Exportition> getAll();
    // Gives every ".mp3" file directly in `folder` that no record names a record of its own
    // (named after the file, of no pack), so it is listed again; returns how many.
    static int relistUnrecordedFiles(const std::string& folder);
};

}  // namespace vz::orm
