/*
 * Stores and reads the list of exports through the shared connection. A new row is inserted first
 * and then read back, so the caller gets a record with the ID the database assigned; update and
 * remove find their row by that ID.
 */
#include "persistence/Exportition.h"

#include "persistence/Composition.h"
#include "persistence/DBSingleton.h"
#include "platform/core/Log.h"

namespace vz::orm {

using vz::platform::Log;

const std::vector<DbColumn<Exportition>>& Exportition::columns() {
    static const std::vector<DbColumn<Exportition>> c{
        column<&Exportition::ID>("ID", true),       column<&Exportition::compositionID>("compositionID"),
        column<&Exportition::packName>("packName"), column<&Exportition::displayName>("displayName"),
        column<&Exportition::fileName>("fileName"), column<&Exportition::clipLength>("clipLength")};
    return c;
}

std::optional<Exportition> Exportition::create(const Composition& composition, const std::string& displayName,
                                               const std::string& fileName) {
    auto& db = DBSingleton::db();
    // A fileName already in the table breaks its UNIQUE rule, so execute returns -1 rather than 1.
    if (db.execute(INSERT_NEW_EXPORTITION_SQL,
                   {composition.ID, composition.packName, displayName, fileName}) != 1) {
        Log::error("Can't create exportition for " + composition.name);
        return std::nullopt;
    }
    // last_insert_rowid() belongs to the connection, so no other insert may run between these two
    // statements.
    auto created = db.queryFirstRecord<Exportition>(SELECT_LAST_INSERTED_SQL);
    if (!created) Log::error("Can't obtain exportition for " + composition.name);
    return created;
}

int Exportition::update() const {
    // Arguments follow the order of the placeholders, which puts ID last, for the WHERE clause.
    return DBSingleton::db().execute(UPDATE_SQL,
                                     {compositionID, packName, displayName, fileName, clipLength, ID});
}

int Exportition::remove() const { return DBSingleton::db().execute(DELETE_SQL, {ID}); }

int Exportition::nextID(const std::string& packName) {
    // COALESCE turns the missing maximum of an empty pack into 0, giving 1; a highest ID of 7
    // gives 8.
    return DBSingleton::I->getIntByQuery(SELECT_MAX_ID_IN_PACK_SQL, {packName}) + 1;
}

std::vector<Exportition> Exportition::getAll() {
    return DBSingleton::db().queryRecords<Exportition>(SELECT_ALL_SQL);
}

}  // namespace vz::orm
