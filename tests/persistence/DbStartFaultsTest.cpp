// A database file the app cannot use, and a pack whose rows cannot be entered: the user is told,
// an unreadable file is kept under another name beside a fresh one, and nothing waits forever.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DbFixture.h"
#include "appcore/BusyLocker.h"
#include "persistence/PackPatternRows.h"
#include "persistence/Pattern.h"
#include "persistence/StorageNotice.h"
#include "support/FileSizeLimit.h"

using namespace vz;
namespace fs = std::filesystem;

namespace {

struct DbStartFaults : DbFixture {
    std::vector<std::pair<std::string, std::string>> notices;
    vz::platform::Connection noticeListener;

    void SetUp() override {
        DbFixture::SetUp();
        noticeListener = platform::Signals::get<StorageNotice>().connect(
            [this](const std::string& t, const std::string& b) { notices.emplace_back(t, b); });
    }
    void TearDown() override { DbFixture::TearDown(); }
    fs::path dbPath() const { return dir.path / "vesmira.db"; }
    // Files of the data folder whose names start as the database's, the database itself left out.
    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.path)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("vesmira.db.unreadable-", 0) == 0 && n.find("-journal") == std::string::npos)
                out.push_back(e.path());
        }
        return out;
    }
    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void runStartUp() {
        createDb();
        for (int i = 0; i < 40 && !dbs->initialized && !dbs->failed; ++i) frame();
        frame(), frame();
    }
};

TEST_F(DbStartFaults, AnUnreadableFileIsKeptAsideAndAFreshOneStarts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"random bytes",
         [](const fs::path& p) {
             std::ofstream out(p, std::ios::binary);
             for (int i = 0; i < 5000; ++i) out.put(static_cast<char>((i * 7919 + 13) & 0xff));
         }},
        {"truncated",
         [](const fs::path& p) {
             orm::SQLiteConnection c;
             ASSERT_TRUE(c.open(p.string()));
             c.execute("CREATE TABLE Pattern(ID INTEGER PRIMARY KEY, x VARCHAR);");
             c.beginTransaction();
             for (int i = 0; i < 400; ++i) c.execute("INSERT INTO Pattern(x) VALUES (hex(randomblob(100)));");
             c.commit();
             c.close();
             fs::resize_file(p, fs::file_size(p) / 3 + 100);
         }},
        {"a table of another shape",
         [](const fs::path& p) {
             orm::SQLiteConnection c;
             ASSERT_TRUE(c.open(p.string()));
             c.execute("CREATE TABLE Cell(something VARCHAR);");
             c.execute("INSERT INTO Cell VALUES ('mine');");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Scene::clear();
        for (const auto& e : fs::directory_iterator(dir.path)) fs::remove_all(e.path());
        notices.clear();
        c.make(dbPath());
        const std::string before = contents(dbPath());
        runStartUp();
        EXPECT_TRUE(dbs->initialized);
        EXPECT_FALSE(dbs->failed);
        EXPECT_FALSE(BusyLocker::isBusy());
        const auto kept = keptAside();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(contents(kept[0]) == before) << "kept as it was";
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].first, StorageNotice::DB_REPLACED_TITLE);
        EXPECT_NE(notices[0].second.find(kept[0].filename().string()), std::string::npos)
            << notices[0].second;
        // The fresh file works.
        so::PackPatternRows p;
        p.packName = "pk";
        p.groupNames = {"g"};
        p.patternsCountInGroup = {2};
        framesToFinish(dbs->prepareDBForPackRoutine(p));
        EXPECT_FALSE(dbs->packPreparationFailed);
        EXPECT_TRUE(dbs->isDBReadyForPackInfo(p));
    }
}

TEST_F(DbStartFaults, NoUsableFileFailsStartUpWithAMessageNamingTheFile) {
    // SQLite cannot open a folder as a database, and the file put inside shows whether the folder
    // was disturbed.
    fs::create_directories(dbPath());  // a folder where the file should be
    std::ofstream(dbPath() / "keep.txt") << "mine";
    runStartUp();
    EXPECT_FALSE(dbs->initialized);
    // A start-up still under way is also not initialized. This flag is what says that it has ended
    // without success.
    EXPECT_TRUE(dbs->failed);
    EXPECT_FALSE(BusyLocker::isBusy());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, StorageNotice::DB_FAILED_TITLE);
    EXPECT_NE(notices[0].second.find(dbPath().string()), std::string::npos) << notices[0].second;
    EXPECT_TRUE(fs::exists(dbPath() / "keep.txt"));  // nothing of it moved or deleted
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(DbStartFaults, AFileLockedByAnotherProcessIsNeverMovedAside) {
    startDb();
    so::PackPatternRows p;
    p.packName = "pk";
    p.groupNames = {"g"};
    p.patternsCountInGroup = {2};
    framesToFinish(dbs->prepareDBForPackRoutine(p));
    stopDb();
    orm::SQLiteConnection other;
    ASSERT_TRUE(other.open(dbPath().string()));
    ASSERT_GE(other.execute("BEGIN EXCLUSIVE;"), 0);
    createDb();
    dbs->dbManager.setBusyTimeout(100);
    for (int i = 0; i < 40 && !dbs->initialized && !dbs->failed; ++i) frame();
    EXPECT_TRUE(dbs->failed);
    EXPECT_TRUE(keptAside().empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, StorageNotice::DB_FAILED_TITLE);
    EXPECT_NE(notices[0].second.find("locked"), std::string::npos) << notices[0].second;
    // Once the other process lets go, the next start has everything.
    other.execute("ROLLBACK;");
    other.close();
    stopDb();
    startDb();
    EXPECT_TRUE(dbs->isDBReadyForPackInfo(p));
}

TEST_F(DbStartFaults, APackWhoseRowsCannotBeEnteredFailsItsPreparation) {
    startDb();
    so::PackPatternRows p;
    p.packName = "pk";
    p.groupNames = {"g0", "g1"};
    p.patternsCountInGroup = {3, 2};
    dbs->dbManager.execute("PRAGMA query_only = ON;");
    framesToFinish(dbs->prepareDBForPackRoutine(p));
    dbs->dbManager.execute("PRAGMA query_only = OFF;");
    EXPECT_TRUE(dbs->packPreparationFailed);
    EXPECT_FALSE(dbs->dbManager.inTransaction());
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE packName = 'pk'"), 0);
    // Once the database takes writes, the next preparation enters them all.
    framesToFinish(dbs->prepareDBForPackRoutine(p));
    EXPECT_FALSE(dbs->packPreparationFailed);
    EXPECT_TRUE(dbs->isDBReadyForPackInfo(p));
}

// SQLite opens an empty file as a new database: the user is told it started over.
TEST_F(DbStartFaults, AnEmptiedFileStartsANewOneAndSaysSo) {
    std::ofstream(dbPath()).close();
    ASSERT_EQ(fs::file_size(dbPath()), 0u);
    runStartUp();
    EXPECT_TRUE(dbs->initialized);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, StorageNotice::DB_REPLACED_TITLE);
    EXPECT_NE(notices[0].second.find("was empty"), std::string::npos) << notices[0].second;
    // A new database that was never emptied says nothing.
    stopDb();
    notices.clear();
    runStartUp();
    EXPECT_TRUE(notices.empty());
}

// A page of the cells' table overwritten: everything that still reads is copied into the fresh
// file, table by table and around the damaged page row by row, and no copied row points at a
// row that was lost.
TEST_F(DbStartFaults, WhatStillReadsOfADamagedFileIsCopiedIntoTheFreshOne) {
    startDb();
    auto& db = dbs->dbManager;
    ASSERT_TRUE(db.beginTransaction());
    for (int c = 1; c <= 2; ++c) {
        db.execute("INSERT INTO Composition(ID, name, packName) VALUES(?, ?, 'pk');",
                   {c, "c" + std::to_string(c)});
        for (int r = 0; r < 15; ++r)
            db.execute("INSERT INTO Track(ID, compositionID, rowNumber) VALUES(?, ?, ?);",
                       {c * 100 + r, c, r});
    }
    for (int p = 1; p <= 40; ++p)
        db.execute("INSERT INTO Pattern(ID, packName, groupName, numberInGroup) VALUES(?, 'pk', 'g', ?);",
                   {p, p});
    const int cells = 6000;
    for (int i = 0; i < cells; ++i)
        db.execute("INSERT INTO Cell(trackID, patternID, colNumber) VALUES(?, ?, ?);",
                   {(i % 2 + 1) * 100 + i % 15, i % 40 + 1, i});
    for (int e = 1; e <= 3; ++e)
        db.execute(
            "INSERT INTO Exportition(ID, compositionID, packName, displayName, fileName, clipLength) "
            "VALUES(?, 1, 'pk', ?, ?, 3.2);",
            {e, "Song " + std::to_string(e), "Vesmira Song " + std::to_string(e) + ".mp3"});
    ASSERT_TRUE(db.commit());
    // Cells of a track the file had already lost: not copied, as the cascade would have removed them.
    db.execute("PRAGMA foreign_keys = OFF;");
    for (int i = 0; i < 5; ++i)
        db.execute("INSERT INTO Cell(trackID, patternID, colNumber) VALUES(999, 1, ?);", {cells + i});
    db.execute("PRAGMA foreign_keys = ON;");
    const auto leaves =
        db.queryRows("SELECT pageno FROM dbstat WHERE name = 'Cell' AND pagetype = 'leaf' ORDER BY pageno;");
    ASSERT_GT(leaves.size(), 4u) << db.lastError();
    const int pageSize = count("PRAGMA page_size;");
    const int64_t damaged = leaves[leaves.size() / 2][0].asInt64();
    const int onPage =
        count("SELECT COUNT(*) FROM dbstat WHERE name = 'Cell' AND pageno = ?;", {damaged}) > 0
            ? db.queryRows("SELECT ncell FROM dbstat WHERE pageno = ?;", {damaged})[0][0].asInt()
            : 0;
    ASSERT_GT(onPage, 0);
    stopDb();
    {
        std::fstream f(dbPath(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>((damaged - 1) * pageSize));
        const std::string junk(static_cast<size_t>(pageSize), '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }

    runStartUp();
    ASSERT_TRUE(dbs->initialized);
    ASSERT_EQ(keptAside().size(), 1u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, StorageNotice::DB_REPLACED_TITLE);
    EXPECT_NE(notices[0].second.find("what could still be read of it"), std::string::npos)
        << notices[0].second;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Composition;"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Track;"), 30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Pattern;"), 40);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Exportition WHERE displayName LIKE 'Song _';"), 3);
    const int kept = count("SELECT COUNT(*) FROM Cell;");
    EXPECT_EQ(kept, cells - onPage) << "every cell off the damaged page";
    EXPECT_EQ(count("SELECT COUNT(*) FROM Cell WHERE colNumber < 100;"), 100)
        << "the cells before the damage";
    EXPECT_EQ(count("SELECT COUNT(*) FROM Cell WHERE colNumber BETWEEN ? AND ?;", {cells - 100, cells - 1}),
              100)
        << "the cells after it";
    EXPECT_TRUE(dbs->dbManager.queryRows("PRAGMA foreign_key_check;").empty());
    EXPECT_EQ(dbs->dbManager.queryRows("PRAGMA integrity_check;")[0][0].asString(), "ok");
    EXPECT_NE(notices[0].second.find("(" + std::to_string(kept + 2 + 30 + 40 + 3) + " records)"),
              std::string::npos)
        << notices[0].second;
    // The fresh file is the app's: its foreign keys hold again.
    EXPECT_EQ(count("PRAGMA foreign_keys;"), 1);
}

// MP3 files of the data folder that no record names (their record lost with a damaged database,
// or a crash between the file and its record) are listed again, once.
TEST_F(DbStartFaults, TracksWhoseRecordWasLostAreListedAgain) {
    startDb();
    ASSERT_EQ(
        dbs->dbManager.execute("INSERT INTO Exportition(ID, compositionID, packName, displayName, fileName) "
                               "VALUES(4, 1, 'pk', 'Kept', 'Vesmira Kept.mp3');"),
        1);
    stopDb();
    for (const char* name : {"Vesmira Kept.mp3", "Vesmira Lost 3.mp3", "render.MP3", ".Vesmira Half.mp3.part",
                             "notes.txt", "vesmira.db.mp3x"})
        std::ofstream(dir.path / name) << "x";
    fs::create_directories(dir.path / "folder.mp3");
    runStartUp();
    auto listed = [&] {
        std::vector<std::string> out;
        for (const auto& r :
             dbs->dbManager.queryRows("SELECT displayName, fileName FROM Exportition ORDER BY ID;"))
            out.push_back(r[0].asString() + "|" + r[1].asString());
        return out;
    };
    const std::vector<std::string> expected{"Kept|Vesmira Kept.mp3", "Lost 3|Vesmira Lost 3.mp3",
                                            "render|render.MP3"};
    auto got = listed();
    std::sort(got.begin() + 1, got.end());
    EXPECT_EQ(got, expected);
    stopDb();
    runStartUp();
    EXPECT_EQ(listed().size(), 3u);
}

// A data folder that takes no writes (read-only, or full) is said at start: the user learns
// before making something that it will not be kept.
TEST_F(DbStartFaults, AFolderThatTakesNoWritesIsSaidAtStart) {
    startDb();
    stopDb();
    notices.clear();
    {
        vz::test::FileSizeLimit refused(0);
        runStartUp();
    }
    EXPECT_TRUE(dbs->initialized);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, StorageNotice::READ_ONLY_TITLE);
    EXPECT_NE(notices[0].second.find(dir.path.string()), std::string::npos) << notices[0].second;
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find("write-check"), std::string::npos) << "the probe is left";
}

}  // namespace
