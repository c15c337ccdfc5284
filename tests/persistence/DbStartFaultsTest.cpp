// A database file the app cannot use, and a pack whose rows cannot be entered: the user is told,
// an unreadable file is kept under another name beside a fresh one, and nothing waits forever.
#include <gtest/gtest.h>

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

using namespace vz;
namespace fs = std::filesystem;

namespace {

struct DbStartFaults : DbFixture {
    std::vector<std::pair<std::string, std::string>> notices;
    platform::HandlerId noticeId = 0;

    void SetUp() override {
        DbFixture::SetUp();
        noticeId = platform::Signals::get<StorageNotice>().add(
            [this](const std::string& t, const std::string& b) { notices.emplace_back(t, b); });
    }
    void TearDown() override {
        platform::Signals::get<StorageNotice>().remove(noticeId);
        DbFixture::TearDown();
    }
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
    fs::create_directories(dbPath());  // a folder where the file should be
    std::ofstream(dbPath() / "keep.txt") << "mine";
    runStartUp();
    EXPECT_FALSE(dbs->initialized);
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

}  // namespace
