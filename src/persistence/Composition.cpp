/*
 * Opens the stored composition of a pack and runs the queries and deletions that span its tracks,
 * cells and patterns, all bound to its ID.
 */
#include "persistence/Composition.h"

#include "persistence/DBSingleton.h"
#include "persistence/Group.h"

namespace vz::orm {

const std::vector<DbColumn<Composition>>& Composition::columns() {
    static const std::vector<DbColumn<Composition>> c{column<&Composition::ID>("ID", true),
                                                      column<&Composition::name>("name"),
                                                      column<&Composition::packName>("packName")};
    return c;
}

std::optional<Composition> Composition::getComposition(const std::string& name, const std::string& packName) {
    auto& db = DBSingleton::db();
    // The UNIQUE pair makes this a no-op for a known composition, so the select below finds either
    // the old row or the new one.
    db.execute(INSERT_OR_IGNORE_SQL, {name, packName});
    return db.queryFirstRecord<Composition>(SELECT_COMPOSITION_SQL, {name, packName});
}

int Composition::clearComposition() const {
    return DBSingleton::db().execute(DELETE_CELLS_FROM_COMPOSITION, {ID});
}

std::optional<std::vector<int>> Composition::getVoicePatternIDs() const {
    auto& db = DBSingleton::db();
    const auto rows = db.queryRows(SELECT_VOICE_PATTERN_IDS_IN_COMPOSITION, {ID});
    // Without this check a failed query would look like a composition without voice patterns, and
    // clearing would leave their rows behind.
    if (db.lastFailed()) return std::nullopt;
    std::vector<int> ids;
    for (const DbRow& r : rows)
        if (!r.empty()) ids.push_back(r[0].asInt());
    return ids;
}

std::vector<Group> Composition::getGroups() const {
    return DBSingleton::db().queryRecords<Group>(SELECT_GROUPNAMES_FROM_COMPOSITION, {ID});
}

}  // namespace vz::orm
