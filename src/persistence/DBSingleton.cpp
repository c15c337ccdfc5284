#include "persistence/DBSingleton.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "appcore/BusyLocker.h"
#include "persistence/Cell.h"
#include "persistence/Composition.h"
#include "persistence/ContentUpdate.h"
#include "persistence/DbSalvage.h"
#include "persistence/EditJournal.h"
#include "persistence/Exportition.h"
#include "persistence/PackPatternRows.h"
#include "persistence/Pattern.h"
#include "persistence/StorageNotice.h"
#include "persistence/Track.h"
#include "platform/core/Log.h"
#include "platform/core/OutputFile.h"
#include "platform/core/Paths.h"
#include "platform/core/TempFile.h"

namespace vz {

using platform::Log;
using platform::NextFrame;
using platform::Paths;
using platform::Routine;

DBSingleton* DBSingleton::I = nullptr;

DBSingleton::~DBSingleton() {
    if (I == this) I = nullptr;
    if (ContentUpdateStore::I == this) ContentUpdateStore::I = nullptr;
}

void DBSingleton::awake() {
    I = this;
    ContentUpdateStore::I = this;
}

bool DBSingleton::isContentExist() { return orm::ContentUpdate::isContentExist(); }
void DBSingleton::setContentExist() { orm::ContentUpdate::setContentExist(); }
std::string DBSingleton::appVersionName() const { return orm::ContentUpdate::appVersionName(); }

void DBSingleton::start() { startRoutine(startUpRoutine()); }

void DBSingleton::onDestroy() {
    if (I == this) I = nullptr;
    if (ContentUpdateStore::I == this) ContentUpdateStore::I = nullptr;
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
    namespace fs = std::filesystem;
    bool ok = false;
    // SQLite takes an empty file for a new database: an emptied one (a full disk, a sync that
    // failed) would start over unseen.
    std::error_code ec;
    const bool emptied =
        fs::is_regular_file(databasePath(), ec) && fs::file_size(databasePath(), ec) == 0 && !ec;
    co_await openAndCreateSchemaRoutine(ok);
    // A file that is not a usable database is kept under another name and a fresh one begins
    // with what can still be read of it, so the app works again and nothing is lost.
    std::string keptAs;
    if (!ok && damaged_ && moveAsideUnusableFile(keptAs)) {
        co_await openAndCreateSchemaRoutine(ok);
        if (ok) {
            const std::string kept = (fs::path(databasePath()).parent_path() / keptAs).string();
            const auto salvaged = orm::DbSalvage::copyInto(dbManager, kept);
            co_await NextFrame{};
            std::string text = "The saved data in " + databaseFileName +
                               " could not be read. It was kept as " + keptAs + " and a new one was started";
            text += salvaged.rows > 0
                        ? " with what could still be read of it (" + std::to_string(salvaged.rows) +
                              (salvaged.rows == 1 ? " record)." : " records).")
                        : ".";
            platform::Signals::get<StorageNotice>().dispatch(StorageNotice::DB_REPLACED_TITLE, text);
        }
    } else if (ok && emptied) {
        Log::warning("Database start-up: " + databasePath() + " was empty; starting a new one");
        platform::Signals::get<StorageNotice>().dispatch(
            StorageNotice::DB_REPLACED_TITLE,
            "The saved data in " + databaseFileName + " was empty, so a new one was started.");
    }
    if (ok && !dataFolderTakesWrites()) {
        // Reading works, writing does not (a read-only folder, a full disk): better said now
        // than at the first edit.
        Log::warning("Database start-up: " + Paths::dataDir() + " takes no writes");
        platform::Signals::get<StorageNotice>().dispatch(
            StorageNotice::READ_ONLY_TITLE,
            "The data folder " + Paths::dataDir() +
                " cannot be written to. You can play, but nothing you make or "
                "change will be saved.");
    }
    if (ok) {
        // Tracks whose record was lost (a replaced database, a crash between the file and its
        // record) are listed again.
        const int relisted = orm::Exportition::relistUnrecordedFiles(Paths::dataDir());
        if (relisted > 0)
            Log::info("Database start-up: " + std::to_string(relisted) + " tracks listed again");
    }
    if (!ok) {
        failed = true;
        Log::error("Database start-up failed: " + failureText());
        platform::Signals::get<StorageNotice>().dispatch(StorageNotice::DB_FAILED_TITLE, failureText());
        co_return;
    }
    initialized = true;
    // Takes that no undo can bring back any more (a run that ended before their step dropped off).
    comp::EditJournal::removeUnreferencedTakes();
}

Routine DBSingleton::openAndCreateSchemaRoutine(bool& ok) {
    ok = false;
    damaged_ = false;
    if (!dbManager.open(databasePath())) {
        Log::error("Database start-up failed: cannot open " + databasePath());
        co_return;
    }
    // Deleting a pattern relies on the cascade to its cells: enforce foreign keys on this connection.
    if (dbManager.execute("PRAGMA foreign_keys = ON;") < 0) {
        Log::error("Database start-up failed: foreign keys cannot be enabled");
        co_return;
    }
    // Random bytes or a truncated file show at the first read of its pages.
    const auto check = dbManager.queryRows("PRAGMA quick_check;");
    if (dbManager.lastFailed() || check.empty() || check[0].empty() || check[0][0].asString() != "ok") {
        // A lock held by another process or a read error says nothing about the file itself.
        damaged_ = !dbManager.lastFailed() || isDamageCode(dbManager.lastErrorCode());
        Log::error("Database start-up failed: " + databasePath() +
                   (damaged_ ? " is damaged" : " cannot be read: " + dbManager.lastError()));
        co_return;
    }
    co_await NextFrame{};
    // One transaction for the whole schema: a file refused half way is left as it was found.
    if (!dbManager.beginTransaction()) co_return;
    static const char* const schema[] = {
        orm::Composition::CREATE_SQL,
        orm::Composition::CREATE_IDX_SQL,
        orm::Exportition::CREATE_SQL,
        orm::Track::CREATE_SQL,
        orm::Track::CREATE_IDX_SQL,
        orm::Cell::CREATE_SQL,
        orm::Cell::CREATE_IDX1_SQL,
        orm::Cell::CREATE_IDX2_SQL,
        orm::Pattern::CREATE_SQL,
        orm::Pattern::CREATE_IDX1_SQL,
        orm::Pattern::CREATE_IDX2_SQL,
        orm::Pattern::CREATE_IDX3_SQL,
        orm::ContentUpdate::CREATE_SQL,
        // The edit journal, added beside the tables above without changing them.
        comp::EditJournal::CREATE_STEP_SQL,
        comp::EditJournal::CREATE_STEP_IDX_SQL,
        comp::EditJournal::CREATE_CHANGE_SQL,
        comp::EditJournal::CREATE_CHANGE_IDX1_SQL,
        comp::EditJournal::CREATE_CHANGE_IDX2_SQL,
    };
    for (const char* statement : schema) {
        if (dbManager.execute(statement) < 0) {
            // A table of another shape: not ready, readers never work on a half-made schema.
            Log::error("Database start-up failed: a schema statement was refused");
            startError_ = dbManager.lastError();
            damaged_ = isDamageCode(dbManager.lastErrorCode()) || dbManager.lastErrorCode() == SQLITE_ERROR;
            dbManager.rollback();
            co_return;
        }
        co_await NextFrame{};
    }
    ok = dbManager.commit();
}

bool DBSingleton::dataFolderTakesWrites() const {
    const std::string probe =
        platform::TempFile::temporaryPathFor(Paths::join(Paths::dataDir(), "write-check"));
    platform::OutputFile f;
    const char byte = 'x';
    const bool ok = f.open(probe) && f.write(&byte, 1) && f.close(false);
    platform::TempFile::discard(probe);
    return ok;
}

bool DBSingleton::isDamageCode(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

bool DBSingleton::moveAsideUnusableFile(std::string& keptAs) {
    namespace fs = std::filesystem;
    if (startError_.empty()) startError_ = dbManager.lastError();
    dbManager.close();
    const fs::path path = databasePath();
    std::error_code ec;
    // Only a file is moved: a folder of that name, or no file at all, is not ours to move.
    if (!fs::is_regular_file(path, ec)) return false;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    fs::path target;
    for (int n = 1; n < 100; ++n) {
        const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
        target = path.string() + ".unreadable-" + stamp + suffix;
        if (!fs::exists(target, ec)) break;
    }
    fs::rename(path, target, ec);
    if (ec) {
        Log::error("Database start-up: cannot move " + path.string() + " aside: " + ec.message());
        return false;
    }
    // A journal left beside it belongs to it: SQLite would replay it into the fresh file.
    for (const char* side : {"-journal", "-wal", "-shm"})
        if (fs::exists(path.string() + side, ec))
            fs::rename(path.string() + side, target.string() + side, ec);
    keptAs = target.filename().string();
    Log::warning("Database start-up: " + path.string() + " could not be used (" + startError_ +
                 "); kept as " + target.string() + ", starting a new one");
    return true;
}

std::string DBSingleton::failureText() const {
    const std::string why = dbManager.lastError().empty() ? startError_ : dbManager.lastError();
    return "The data file " + databasePath() + " cannot be opened" + (why.empty() ? "" : " (" + why + ")") +
           ". Nothing you make can be saved until it can.";
}

int DBSingleton::getIntByQuery(const std::string& query, const orm::DbArgs& args) {
    const auto rows = dbManager.queryRows(query, args);
    if (rows.empty() || rows[0].empty()) {
        Log::error("getIntByQuery: the query gave no value");
        return 0;
    }
    return rows[0][0].asInt();
}

bool DBSingleton::isDBReadyForPackInfo(so::PackPatternRows& packInfo) {
    return getIntByQuery(orm::Pattern::SELECT_PATTERNS_COUNT_IN_PACK, {packInfo.packName}) ==
           packInfo.patternsCount();
}

Routine DBSingleton::prepareDBForPackRoutine(so::PackPatternRows& packInfo) {
    packPreparationFailed = false;
    if (isDBReadyForPackInfo(packInfo)) {
        co_await NextFrame{};
        co_return;
    }
    for (size_t g = 0; g < packInfo.groupNames.size(); ++g) {
        const int count = g < packInfo.patternsCountInGroup.size() ? packInfo.patternsCountInGroup[g] : 0;
        // One commit per group instead of one per row: the same rows, a frame hitch of about
        // 1 ms instead of 1 ms per pattern. Inside someone else's transaction, join it.
        const bool own = !dbManager.inTransaction() && dbManager.beginTransaction();
        bool stored = true;
        for (int n = 0; n < count && stored; ++n)
            stored = dbManager.execute(orm::Pattern::INSERT_OR_IGNORE_SQL,
                                       {packInfo.packName, packInfo.groupNames[g], n}) >= 0;
        if (own && stored) stored = dbManager.commit();
        if (own && !stored && dbManager.inTransaction()) dbManager.rollback();
        if (!stored) {
            // Loops without their row would get pattern ID 0 and every drop of them would fail.
            Log::error("Pack preparation of " + packInfo.packName + " failed at group " +
                       packInfo.groupNames[g] + ": " + dbManager.lastError());
            packPreparationFailed = true;
            co_return;
        }
        co_await NextFrame{};
    }
    co_await NextFrame{};
}

}  // namespace vz
