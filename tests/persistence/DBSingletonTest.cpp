#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DbFixture.h"
#include "appcore/BusyLocker.h"
#include "persistence/Composition.h"
#include "persistence/PackPatternRows.h"
#include "persistence/Pattern.h"
#include "persistence/Track.h"

using namespace vz;
using vz::orm::DbArgs;

namespace {

using DbStart = DbFixture;

// SQLite adds a row to sqlite_master for each new object, so in rowid order the last name is the
// newest. Names beginning with sqlite_ belong to SQLite itself and would upset the count of one
// object per frame.
std::vector<std::string> schemaObjects(DBSingleton& db) {
    std::vector<std::string> names;
    for (const auto& row : db.dbManager.queryRows(
             "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"))
        names.push_back(row[0].asString());
    return names;
}

so::PackPatternRows pack(const std::string& name, std::vector<std::string> groups, std::vector<int> counts) {
    so::PackPatternRows p;
    p.packName = name;
    p.groupNames = std::move(groups);
    p.patternsCountInGroup = std::move(counts);
    return p;
}

}  // namespace

TEST_F(DbStart, SchemaComesOneStatementPerFrameUnderTheBusyLockInFixedOrder) {
    const std::vector<std::string> order = {"Composition",
                                            "idx__Composition_packName",
                                            "Exportition",
                                            "Track",
                                            "idx__Track_compositionID",
                                            "Cell",
                                            "idx__Cell_trackID",
                                            "idx__Cell_patternID",
                                            "Pattern",
                                            "idx__Pattern_packName",
                                            "idx__Pattern_groupName",
                                            "idx__Pattern_numberInGroup",
                                            "ContentUpdate",
                                            "EditStep",
                                            "idx__EditStep_compositionID",
                                            "EditChange",
                                            "idx__EditChange_stepID",
                                            "idx__EditChange_patternID"};
    createDb();
    EXPECT_EQ(DBSingleton::I, dbs);
    EXPECT_FALSE(dbs->dbManager.isOpen());  // inactive until start-up

    frame();  // start: waits one frame
    EXPECT_FALSE(BusyLocker::isBusy());
    EXPECT_FALSE(dbs->dbManager.isOpen());
    frame();  // locks, opens, foreign keys on
    EXPECT_TRUE(BusyLocker::isBusy());
    ASSERT_TRUE(dbs->dbManager.isOpen());
    EXPECT_EQ(dbs->getIntByQuery("PRAGMA foreign_keys;", {}), 1);
    EXPECT_TRUE(schemaObjects(*dbs).empty());
    for (size_t i = 0; i < order.size(); ++i) {
        frame();
        const auto now = schemaObjects(*dbs);
        ASSERT_EQ(now.size(), i + 1) << "one statement per frame";
        EXPECT_EQ(now.back(), order[i]);
        EXPECT_FALSE(dbs->initialized);
        EXPECT_TRUE(BusyLocker::isBusy());
    }
    frame();
    EXPECT_TRUE(dbs->initialized);
    EXPECT_TRUE(BusyLocker::isBusy());
    frame();
    EXPECT_FALSE(BusyLocker::isBusy());
    EXPECT_EQ(BusyLocker::lockOperations, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("vesmira.db")));
    EXPECT_EQ(dbs->databasePath(), dir.file("vesmira.db"));
}

TEST_F(DbStart, SecondStartOnTheSameFileKeepsEverything) {
    startDb();
    const auto c = orm::Composition::getComposition("__CURRENT__", "p");
    ASSERT_TRUE(c);
    stopDb();
    EXPECT_EQ(DBSingleton::I, nullptr);

    startDb();
    EXPECT_EQ(BusyLocker::lockOperations, 0);
    // In the new file the first call had no row to find and still returned one, so it made it. The
    // same ID and a count of 1 show that this call found that row again.
    const auto again = orm::Composition::getComposition("__CURRENT__", "p");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ID, c->ID);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Composition"), 1);
}

TEST_F(DbStart, UnopenableFileLeavesTheDatabaseNotReadyButReleasesTheScreen) {
    createDb();
    // SQLite creates a missing file but not a missing folder, so opening fails. The name has to be
    // changed before any frame runs, as the connection is opened during them.
    dbs->databaseFileName = "missing-folder/vesmira.db";
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FALSE(dbs->initialized);
    EXPECT_FALSE(BusyLocker::isBusy());
}

TEST_F(DbStart, PackPreparationEntersOneGroupPerFrameAndSkipsWhenReady) {
    startDb();
    auto p = pack("pk", {"g0", "g1", "g2"}, {4, 0, 2});
    EXPECT_FALSE(dbs->isDBReadyForPackInfo(p));
    // Three groups and one more frame make 4. The empty g1 still takes its frame, though it leaves
    // no rows.
    EXPECT_EQ(framesToFinish(dbs->prepareDBForPackRoutine(p)), 4);
    const auto rows = dbs->dbManager.queryRows(
        "SELECT groupName, numberInGroup FROM Pattern WHERE packName = ? ORDER BY ID", {"pk"});
    std::vector<std::string> got;
    for (const auto& r : rows) got.push_back(r[0].asString() + "/" + r[1].asString());
    EXPECT_EQ(got, (std::vector<std::string>{"g0/0", "g0/1", "g0/2", "g0/3", "g2/0", "g2/1"}));
    EXPECT_TRUE(dbs->isDBReadyForPackInfo(p));

    // Ready: no insert, one frame.
    const int before = count("SELECT COUNT(1) FROM Pattern");
    EXPECT_EQ(framesToFinish(dbs->prepareDBForPackRoutine(p)), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern"), before);

    // Voice patterns do not count towards a pack.
    const auto c = orm::Composition::getComposition("__CURRENT__", "pk");
    const auto t = orm::Track::getTrack(c->ID, 14);
    ASSERT_TRUE(
        orm::Pattern::insertCellWithNewVoicePattern(c->ID, t->ID, 3, "20240131174502_microphone.wav"));
    // The pack has 4 + 0 + 2 = 6 loops. The voice pattern must not appear as a seventh.
    EXPECT_TRUE(dbs->isDBReadyForPackInfo(p));
}

TEST_F(DbStart, AGrownPackGetsOnlyItsNewPatternsAndKeepsOldIds) {
    startDb();
    auto before = pack("pk", {"drums", "bass"}, {2, 1});
    framesToFinish(dbs->prepareDBForPackRoutine(before));
    const auto d1 = orm::Pattern::getPattern("pk", "drums", 1);
    const auto b0 = orm::Pattern::getPattern("pk", "bass", 0);
    ASSERT_TRUE(d1 && b0);

    // The pack goes from 3 loops to 6: drums 2, keys 0 and keys 1 are new. The old rows must keep
    // their ids, because cells refer to patterns by id.
    auto grown = pack("pk", {"drums", "bass", "keys"}, {3, 1, 2});
    EXPECT_FALSE(dbs->isDBReadyForPackInfo(grown));
    EXPECT_EQ(framesToFinish(dbs->prepareDBForPackRoutine(grown)), 4);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE packName = ?", {"pk"}), 6);
    EXPECT_EQ(orm::Pattern::getPattern("pk", "drums", 1)->ID, d1->ID);
    EXPECT_EQ(orm::Pattern::getPattern("pk", "bass", 0)->ID, b0->ID);
    EXPECT_TRUE(orm::Pattern::getPattern("pk", "keys", 1).has_value());
    EXPECT_TRUE(dbs->isDBReadyForPackInfo(grown));
}

TEST_F(DbStart, GetIntByQueryReadsTheFirstColumnAndLogsWhenThereIsNone) {
    startDb();
    EXPECT_EQ(dbs->getIntByQuery("SELECT 7, 8", {}), 7);
    EXPECT_EQ(dbs->getIntByQuery("SELECT COUNT(1) FROM Pattern WHERE packName = ?", {"x"}), 0);
    // A missing row and a real zero both come back as 0, so the log line is the only thing that
    // tells them apart.
    const size_t mark = vz::platform::Log::lineCount();
    EXPECT_EQ(dbs->getIntByQuery("SELECT ID FROM Pattern WHERE ID = ?", {12345}), 0);
    const auto lines = vz::platform::Log::linesSince(mark);
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(lines.back().rfind("E: ", 0), 0u);
}
