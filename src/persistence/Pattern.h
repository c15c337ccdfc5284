#pragma once
// A loop of a pack (pack, group, number), or a voice recording (pack "VOICE", group = the
// recording's file name).
#include <optional>
#include <string>
#include <vector>

#include "persistence/DbColumn.h"

namespace vz::orm {

struct Pattern {
    int ID = 0;
    std::string packName;
    std::string groupName;
    int numberInGroup = 0;

    static constexpr const char* VOICE_PACK_NAME = "VOICE";

    static constexpr const char* TABLE_NAME = "Pattern";
    static const std::vector<DbColumn<Pattern>>& columns();

    static constexpr const char* CREATE_SQL =
        "\nCREATE TABLE IF NOT EXISTS Pattern(\nID INTEGER PRIMARY KEY ASC,\npackName VARCHAR,\ngroupName "
        "VARCHAR,\nnumberInGroup INTEGER,\nUNIQUE (packName, groupName, numberInGroup)\n); \n";
    static constexpr const char* CREATE_IDX1_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__Pattern_packName on Pattern(packName);\n";
    static constexpr const char* CREATE_IDX2_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__Pattern_groupName on Pattern(groupName);\n";
    static constexpr const char* CREATE_IDX3_SQL =
        "\nCREATE INDEX IF NOT EXISTS idx__Pattern_numberInGroup on Pattern(numberInGroup);\n";
    static constexpr const char* INSERT_OR_IGNORE_SQL =
        "\nINSERT OR IGNORE INTO Pattern(packName, groupName, numberInGroup) VALUES(?, ?, ?);\n";
    static constexpr const char* INSERT_NEW_VOICE_PATTERN_SQL =
        "\nINSERT INTO Pattern(packName, groupName, numberInGroup) VALUES('VOICE', ?, ?);\n";
    static constexpr const char* GET_MAX_VOICE_PATTERN_NUMBER_IN_COMPOSITION_SQL =
        "\nselect\nCOALESCE(MAX(p.numberInGroup), -1)\nfrom Composition c\n\tjoin Track t on c.ID = "
        "t.compositionID\n\tjoin cell on cell.trackID = t.ID\n\tjoin Pattern p on cell.patternID = p.ID and "
        "p.packName "
        "= 'VOICE'\nwhere c.ID = ?\n";
    static constexpr const char* SELECT_PATTERN_BY_ALL_PARAMS_SQL =
        "\nSELECT \nID, packName, groupName, numberInGroup\nFROM Pattern WHERE\npackName=? AND groupName=? "
        "AND "
        "numberInGroup=?;\n";
    static constexpr const char* SELECT_PATTERN_BY_ID_SQL =
        "\nSELECT \nID, packName, groupName, numberInGroup\nFROM Pattern WHERE\nID=?;\n";
    static constexpr const char* SELECT_PATTERN_BY_FILE_NAME_SQL = "select * from Pattern where groupName=?;";
    static constexpr const char* SELECT_PATTERNS_COUNT_IN_PACK =
        "SELECT COUNT(1) FROM Pattern WHERE packName = ?";

    static std::optional<Pattern> getPattern(const std::string& packName, const std::string& groupName,
                                             int numberInGroup);
    static std::optional<Pattern> getPattern(int patternId);
    // Creates a voice pattern numbered after the highest voice number still placed in the
    // composition and places it at (trackID, colNumber), in one transaction. False (logged,
    // rolled back) when either step fails. Must not be called inside another transaction.
    static bool insertCellWithNewVoicePattern(int compositionID, int trackID, int colNumber,
                                              const std::string& filename);
    // The same two steps inside the caller's transaction (an edit with its journal step); the
    // caller commits or rolls back. False, logged, when either step fails.
    static bool insertVoicePatternAndCell(int compositionID, int trackID, int colNumber,
                                          const std::string& filename);

    bool isVoice() const { return packName == VOICE_PACK_NAME; }
};

}  // namespace vz::orm
