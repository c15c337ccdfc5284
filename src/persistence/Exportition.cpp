#include "persistence/Exportition.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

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

int Exportition::relistUnrecordedFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    auto& db = DBSingleton::db();
    const auto named = db.queryRows("SELECT fileName FROM Exportition;");
    if (db.lastFailed()) return 0;
    std::vector<std::pair<fs::file_time_type, std::string>> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        const std::string name = it->path().filename().string();
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".mp3" || name.front() == '.') continue;
        if (std::any_of(named.begin(), named.end(), [&](const DbRow& r) { return r[0].asString() == name; }))
            continue;
        files.emplace_back(it->last_write_time(typeEc), name);
    }
    // Oldest first: the list shows the newest on top, as it would have.
    std::sort(files.begin(), files.end());
    int listed = 0;
    for (const auto& [when, name] : files) {
        std::string display = fs::path(name).stem().string();
        if (display.rfind("Vesmira ", 0) == 0 && display.size() > 8) display = display.substr(8);
        if (db.execute("INSERT OR IGNORE INTO Exportition(compositionID, packName, displayName, fileName) "
                       "VALUES(0, '', ?, ?);",
                       {display, name}) == 1) {
            Log::info("Listed again in My tracks: " + name);
            ++listed;
        }
    }
    return listed;
}

}  // namespace vz::orm
