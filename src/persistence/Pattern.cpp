#include "persistence/Pattern.h"

#include "persistence/Cell.h"
#include "persistence/DBSingleton.h"
#include "platform/core/Log.h"

namespace vz::orm {

using vz::platform::Log;

const std::vector<DbColumn<Pattern>>& Pattern::columns() {
    static const std::vector<DbColumn<Pattern>> c{
        column<&Pattern::ID>("ID", true), column<&Pattern::packName>("packName"),
        column<&Pattern::groupName>("groupName"), column<&Pattern::numberInGroup>("numberInGroup")};
    return c;
}

std::optional<Pattern> Pattern::getPattern(const std::string& packName, const std::string& groupName,
                                           int numberInGroup) {
    return DBSingleton::db().queryFirstRecord<Pattern>(SELECT_PATTERN_BY_ALL_PARAMS_SQL,
                                                       {packName, groupName, numberInGroup});
}

std::optional<Pattern> Pattern::getPattern(int patternId) {
    return DBSingleton::db().queryFirstRecord<Pattern>(SELECT_PATTERN_BY_ID_SQL, {patternId});
}

bool Pattern::insertCellWithNewVoicePattern(int compositionID, int trackID, int colNumber,
                                            const std::string& filename) {
    auto& db = DBSingleton::db();
    if (!db.beginTransaction()) {
        // Another transaction is open (or the database failed): leave it alone.
        Log::error("Can't create pattern for " + filename);
        return false;
    }
    if (insertVoicePatternAndCell(compositionID, trackID, colNumber, filename) && db.commit()) return true;
    if (db.inTransaction()) db.rollback();
    return false;
}

bool Pattern::insertVoicePatternAndCell(int compositionID, int trackID, int colNumber,
                                        const std::string& filename) {
    auto& db = DBSingleton::db();
    const auto maxRows = db.queryRows(GET_MAX_VOICE_PATTERN_NUMBER_IN_COMPOSITION_SQL, {compositionID});
    const bool counted = !maxRows.empty() && !maxRows[0].empty();
    const int n = counted ? maxRows[0][0].asInt() : -1;
    if (!counted || db.execute(INSERT_NEW_VOICE_PATTERN_SQL, {filename, n + 1}) != 1) {
        Log::error("Can't create pattern for " + filename);
        return false;
    }
    const auto created = db.queryFirstRecord<Pattern>(SELECT_PATTERN_BY_FILE_NAME_SQL, {filename});
    if (created && Cell::insertCell(trackID, created->ID, colNumber) == 1) return true;
    Log::error("Can't place pattern for " + filename + " in track");
    return false;
}

}  // namespace vz::orm
