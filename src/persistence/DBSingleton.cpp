#include "persistence/DBSingleton.h"

#include <cstdlib>

#include "palette/PackInfo.h"
#include "persistence/Cell.h"
#include "persistence/Composition.h"
#include "persistence/ContentUpdate.h"
#include "persistence/Exportition.h"
#include "persistence/Pattern.h"
#include "persistence/Track.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "appcore/BusyLocker.h"

namespace vz {

using platform::Log;
using platform::NextFrame;
using platform::Paths;
using platform::Routine;

DBSingleton* DBSingleton::I = nullptr;

DBSingleton::~DBSingleton() {
    if (I == this) I = nullptr;
}

void DBSingleton::awake() { I = this; }

void DBSingleton::start() { startRoutine(startUpRoutine()); }

void DBSingleton::onDestroy() {
    if (I == this) I = nullptr;
}

std::string DBSingleton::databasePath() const { return Paths::join(Paths::dataDir(), databaseFileName); }

orm::SQLiteConnection& DBSingleton::db() {
    if (!I) {
        Log::error("DBSingleton::I is used before the database component exists (or after it is gone)");
        std::abort();
    }
    return I->dbManager;
}

Routine DBSingleton::startUpRoutine() {
    co_await NextFrame{};
    BusyLocker::lockScreenBusy();
    co_await initDBRoutine();
    co_await NextFrame{};
    BusyLocker::unlockScreenBusy();
}

Routine DBSingleton::initDBRoutine() {
    if (!dbManager.open(databasePath())) {
        Log::error("Database start-up failed: cannot open " + databasePath());
        co_return;
    }
    // Deleting a pattern relies on the cascade to its cells: enforce foreign keys on this connection.
    if (dbManager.execute("PRAGMA foreign_keys = ON;") < 0) {
        Log::error("Database start-up failed: foreign keys cannot be enabled");
        co_return;
    }
    co_await NextFrame{};
    static const char* const schema[] = {
        orm::Composition::CREATE_SQL,   orm::Composition::CREATE_IDX_SQL, orm::Exportition::CREATE_SQL,
        orm::Track::CREATE_SQL,         orm::Track::CREATE_IDX_SQL,       orm::Cell::CREATE_SQL,
        orm::Cell::CREATE_IDX1_SQL,     orm::Cell::CREATE_IDX2_SQL,       orm::Pattern::CREATE_SQL,
        orm::Pattern::CREATE_IDX1_SQL,  orm::Pattern::CREATE_IDX2_SQL,    orm::Pattern::CREATE_IDX3_SQL,
        orm::ContentUpdate::CREATE_SQL,
    };
    for (const char* statement : schema) {
        if (dbManager.execute(statement) < 0) {
            // Not ready: readers keep waiting rather than work on a half-made schema.
            Log::error("Database start-up failed: a schema statement was refused");
            co_return;
        }
        co_await NextFrame{};
    }
    initialized = true;
}

int DBSingleton::getIntByQuery(const std::string& query, const orm::DbArgs& args) {
    const auto rows = dbManager.queryRows(query, args);
    if (rows.empty() || rows[0].empty()) {
        Log::error("getIntByQuery: the query gave no value");
        return 0;
    }
    return rows[0][0].asInt();
}

bool DBSingleton::isDBReadyForPackInfo(so::PackInfo& packInfo) {
    return getIntByQuery(orm::Pattern::SELECT_PATTERNS_COUNT_IN_PACK, {packInfo.packName}) ==
           packInfo.patternsCount();
}

Routine DBSingleton::prepareDBForPackRoutine(so::PackInfo& packInfo) {
    if (isDBReadyForPackInfo(packInfo)) {
        co_await NextFrame{};
        co_return;
    }
    for (size_t g = 0; g < packInfo.groupNames.size(); ++g) {
        const int count = g < packInfo.patternsCountInGroup.size() ? packInfo.patternsCountInGroup[g] : 0;
        // One commit per group instead of one per row: the same rows, a frame hitch of about
        // 1 ms instead of 1 ms per pattern. Inside someone else's transaction, join it.
        const bool own = !dbManager.inTransaction() && dbManager.beginTransaction();
        for (int n = 0; n < count; ++n)
            dbManager.execute(orm::Pattern::INSERT_OR_IGNORE_SQL,
                              {packInfo.packName, packInfo.groupNames[g], n});
        if (own && !dbManager.commit()) dbManager.rollback();
        co_await NextFrame{};
    }
    co_await NextFrame{};
}

}  // namespace vz
