#pragma once
// Owner of the app's one SQLite database: opens it and brings the schema into being at start-up
// (one statement per frame, under the busy lock), tells the app when it is ready
// (`initialized`), and enters a pack's Pattern rows before the pack is first opened.
//
// Main thread only. The record types of vz::orm reach the connection through `I`.
#include <string>

#include "appcore/ContentUpdateStore.h"
#include "persistence/DbValue.h"
#include "persistence/SQLiteConnection.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"

namespace vz::so {
struct PackPatternRows;
}

namespace vz {

class DBSingleton : public platform::Component, public ContentUpdateStore {
public:
    // The single instance, set in awake; null before and after its life. Test it before use.
    static DBSingleton* I;

    // The connection; closed until start-up opens it, then open for the life of the app.
    orm::SQLiteConnection dbManager;
    // True once every schema statement of start-up has run; never goes back.
    bool initialized = false;
    // True when start-up gave up: no usable database file, even after moving an unreadable
    // one aside. Waiters for `initialized` stop waiting and tell the user (failureText).
    bool failed = false;
    // Set by prepareDBForPackRoutine when the pack's rows could not all be entered.
    bool packPreparationFailed = false;
    // The database file inside the app's data directory.
    std::string databaseFileName = "vesmira.db";

    ~DBSingleton() override;

    // Absolute path of the database file.
    std::string databasePath() const;

    // First column of the first row of an aggregate query as an integer. A query that fails or
    // returns no row is a caller error: it logs and gives 0.
    int getIntByQuery(const std::string& query, const orm::DbArgs& args);
    // Whether the pack's Pattern rows are all entered (their count equals patternsCount).
    bool isDBReadyForPackInfo(so::PackPatternRows& packInfo);
    // Enters the missing Pattern rows of the pack, one group per frame; ends after one frame when
    // nothing is missing. `packInfo` must outlive the routine (descriptors live for the run).
    platform::Routine prepareDBForPackRoutine(so::PackPatternRows& packInfo);
    // Opens the file and runs the schema statements, one per frame; sets `initialized`. A file
    // that cannot be used is moved aside (renamed with the date) and a fresh one made; when even
    // that fails, sets `failed`. The user is told either way. Run by start-up only.
    platform::Routine initDBRoutine();
    // What the user reads when start-up failed: the file and the reason.
    std::string failureText() const;

    // The connection of `I`. Using the database before the component exists is a programmer
    // error and aborts with a message.
    static orm::SQLiteConnection& db();

    // The content-update mark of the update checks, in the ContentUpdate table.
    bool contentUpdateReady() const override { return initialized; }
    bool isContentExist() override;
    void setContentExist() override;
    std::string appVersionName() const override;

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    platform::Routine startUpRoutine();
    platform::Routine openAndCreateSchemaRoutine(bool& ok);
    // Renames an unusable database file (and its journal) to "<name>.unreadable-<UTC date>";
    // false when there is no file to move or it cannot be moved.
    bool moveAsideUnusableFile(std::string& keptAs);
    // Whether a file can be written into the data folder (a probe under a temporary name).
    bool dataFolderTakesWrites() const;

    // Not a database, corrupt, or a table of another shape: a file to keep aside. A lock of
    // another process, a full disk or a refused read is not.
    static bool isDamageCode(int code);

    std::string startError_;  // why the first opening failed
    bool damaged_ = false;    // the last opening failed on the file's content
};

}  // namespace vz
