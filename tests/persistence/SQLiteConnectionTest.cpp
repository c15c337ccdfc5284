/*
 * Runs the SQLite connection against a real database file in a temporary directory and checks
 * change counts, value binding, record mapping, transactions, statement reuse and failure
 * reporting. The fixture opens the file and creates one table before a test body starts; tests
 * write through its insert helper and read back as raw rows or as mapped records. A statement's
 * result is the number of rows it changed, or -1 on failure, so 0 means success without effect.
 * Log echo is off while a test runs and is switched on again afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/SQLiteConnection.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

using namespace vz::orm;
using vz::platform::Log;

namespace {

// The mapping and the table disagree on purpose: extra is mapped but has no column, while the
// table's note column has no field here. The mapper has to cope with both.
struct Item {
    int ID = 0;
    std::string label;
    // Starts at -1 so that a NULL read back as 0.0 can be told apart from a field the mapper never
    // wrote.
    double weight = -1;
    int extra = 42;  // no such column: keeps its default

    static constexpr const char* TABLE_NAME = "Item";
    static const std::vector<DbColumn<Item>>& columns() {
        static const std::vector<DbColumn<Item>> c{
            column<&Item::ID>("ID", true), column<&Item::label>("label"), column<&Item::weight>("weight"),
            column<&Item::extra>("extra")};
        return c;
    }
};

struct Connection : ::testing::Test {
    // Declared before db, so it is destroyed after it: the connection is gone by the time the
    // directory is removed.
    vz::test::TempDir dir{"persistence"};
    SQLiteConnection db;
    void SetUp() override {
        Log::setEcho(false);
        ASSERT_TRUE(db.open(dir.file("t.db")));
        // Creating a table changes no rows, hence 0. ID is SQLite's row id, so inserts that leave
        // it out get 1, 2 and so on in a new table. The UNIQUE label is what the duplicate tests
        // rely on.
        ASSERT_EQ(
            db.execute("CREATE TABLE Item(ID INTEGER PRIMARY KEY ASC, label VARCHAR UNIQUE, weight REAL, "
                       "note VARCHAR)"),
            0);
    }
    void TearDown() override { Log::setEcho(true); }
    // Returns 1 for a stored row and -1 when the label is already taken.
    int add(const std::string& label, const DbValue& weight) {
        return db.execute("INSERT INTO Item(label, weight) VALUES(?, ?)", {label, weight});
    }
};

}  // namespace

TEST_F(Connection, ExecuteCountsOnlyTheRowsThisStatementChanged) {
    EXPECT_EQ(add("a", 1.5), 1);
    EXPECT_EQ(add("b", 2.0), 1);
    // The label is already there, so OR IGNORE skips the row. The result must be 0, neither a
    // failure nor the 1 left over from the previous insert.
    EXPECT_EQ(db.execute("INSERT OR IGNORE INTO Item(label) VALUES(?)", {"a"}), 0);
    // Both weights, 1.5 and 2.0, exceed 1, so the count is 2. That is also the stale number the
    // next two statements must not return.
    EXPECT_EQ(db.execute("UPDATE Item SET note = ? WHERE weight > ?", {"n", 1}), 2);
    // SQLite keeps the last DML count across other statements; DDL and PRAGMAs change nothing.
    EXPECT_EQ(db.execute("CREATE INDEX IF NOT EXISTS idx_w on Item(weight)"), 0);
    EXPECT_EQ(db.execute("PRAGMA foreign_keys = ON;"), 0);
    EXPECT_EQ(db.execute("DELETE FROM Item WHERE label = ?", {"nope"}), 0);
}

TEST_F(Connection, ValuesAreBoundVerbatimNeverSplicedIntoTheStatement) {
    // Spliced into the SQL text, this value would close the literal and drop the table. Bound, it
    // is plain data and must come back unchanged.
    const std::string hostile = "x'); DROP TABLE Item; --";
    ASSERT_EQ(add(hostile, nullptr), 1);
    // The question mark inside the value must not be taken for another placeholder.
    ASSERT_EQ(add("it's \"quoted\" ?", 3), 1);
    const auto rows = db.queryRows("SELECT label, weight, ID FROM Item ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], DbValue(hostile));
    EXPECT_TRUE(rows[0][1].isNull());
    EXPECT_EQ(rows[1][0], DbValue("it's \"quoted\" ?"));
    EXPECT_TRUE(rows[1][1].isReal());  // REAL affinity turns the bound integer 3 into 3.0
    EXPECT_EQ(rows[1][1].asDouble(), 3.0);
    EXPECT_TRUE(rows[1][2].isInteger());
    EXPECT_EQ(db.queryRows("SELECT COUNT(1) FROM Item WHERE label = ?", {hostile})[0][0].asInt(), 1);
}

TEST_F(Connection, RecordsAreMappedByColumnNameWhateverTheSelectOrder) {
    add("a", 1.25);
    add("b", nullptr);
    // Different order, different case, an unmapped column, a missing mapped column.
    const auto items = db.queryRecords<Item>("SELECT note, WEIGHT, label, id FROM Item ORDER BY ID");
    ASSERT_EQ(items.size(), 2u);
    // The statement asks for "id" and the field is mapped as "ID", so this also proves that the
    // match ignores case.
    EXPECT_EQ(items[0].ID, 1);
    EXPECT_EQ(items[0].label, "a");
    EXPECT_EQ(items[0].weight, 1.25);
    EXPECT_EQ(items[0].extra, 42);
    EXPECT_EQ(items[1].weight, 0.0);  // NULL reads as 0

    const auto first = db.queryFirstRecord<Item>("SELECT * FROM Item WHERE label = ?", {"b"});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->ID, 2);
    EXPECT_FALSE(db.queryFirstRecord<Item>("SELECT * FROM Item WHERE label = ?", {"zz"}).has_value());
    EXPECT_FALSE(db.lastFailed());  // not found is not a failure
}

TEST_F(Connection, DeleteRecordRemovesTheRowWithItsKey) {
    add("a", 1);
    add("b", 2);
    auto b = db.queryFirstRecord<Item>("SELECT * FROM Item WHERE label = ?", {"b"});
    ASSERT_TRUE(b);
    // The record in memory keeps its ID after the row is gone, so the second delete runs normally,
    // matches nothing and returns 0 instead of -1.
    EXPECT_EQ(db.deleteRecord(*b), 1);
    EXPECT_EQ(db.deleteRecord(*b), 0);
    const auto left = db.queryRecords<Item>("SELECT * FROM Item");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].label, "a");
}

TEST_F(Connection, TransactionsCommitOrRollBackAndNeverNest) {
    EXPECT_FALSE(db.inTransaction());
    ASSERT_TRUE(db.beginTransaction());
    EXPECT_TRUE(db.inTransaction());
    add("gone", 1);
    // The refused call must leave the first transaction open, otherwise the rollback below would
    // have nothing to undo and "gone" would stay in the table.
    EXPECT_FALSE(db.beginTransaction());  // one at a time
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(db.inTransaction());

    ASSERT_TRUE(db.beginTransaction());
    add("kept", 1);
    ASSERT_TRUE(db.commit());
    // Reading through a reopened connection shows that the commit reached the file. One row in
    // total also shows that the rolled back insert did not.
    db.close();
    ASSERT_TRUE(db.open(dir.file("t.db")));
    const auto rows = db.queryRows("SELECT label FROM Item");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].asString(), "kept");
}

TEST_F(Connection, StatementsArePreparedOncePerTextAndResetAfterEachRun) {
    // The inserts share one SQL text and differ in bound values alone, so the first loop fills the
    // cache and the second must not enlarge it.
    for (int i = 0; i < 5; ++i) add("n" + std::to_string(i), i);
    const size_t cached = db.cachedStatementCount();
    for (int i = 5; i < 10; ++i) add("n" + std::to_string(i), i);
    EXPECT_EQ(db.cachedStatementCount(), cached);
    // A query stopped after its first row must not keep the table busy.
    ASSERT_TRUE(db.queryFirstRecord<Item>("SELECT * FROM Item"));
    EXPECT_EQ(db.cachedStatementCount(), cached + 1);
    // SQLite refuses to drop a table while a SELECT on it is still unfinished, so success here
    // shows that the cached query was reset.
    EXPECT_EQ(db.execute("DROP TABLE Item"), 0);
    EXPECT_FALSE(db.lastFailed()) << db.lastError();
}

TEST_F(Connection, FailuresAreReportedByResultAndLogged) {
    struct Case {
        const char* sql;
        DbArgs args;
    };
    // SQLite itself would treat an unbound parameter as NULL, which label accepts, so the argument
    // count has to be checked before the statement runs. Text after the first statement must be
    // refused as well, not silently skipped.
    const std::vector<Case> cases = {
        {"SELEC nonsense", {}},
        {"INSERT INTO Item(label) VALUES(?)", {}},          // argument missing
        {"INSERT INTO Item(label) VALUES(?)", {"a", "b"}},  // one too many
        {"INSERT INTO Item(label) VALUES('a'); DELETE FROM Item;", {}},
        {"INSERT INTO Missing VALUES(1)", {}},
    };
    for (const auto& c : cases) {
        // Taken before the calls so that linesSince returns the lines of this case and not those
        // of earlier ones.
        const size_t mark = Log::lineCount();
        EXPECT_EQ(db.execute(c.sql, c.args), -1) << c.sql;
        EXPECT_TRUE(db.lastFailed()) << c.sql;
        EXPECT_TRUE(db.queryRows(c.sql, c.args).empty());
        const auto lines = Log::linesSince(mark);
        ASSERT_FALSE(lines.empty()) << c.sql;
        // rfind with position 0 can match at the very start only, which makes this a prefix test.
        EXPECT_EQ(lines[0].rfind("E: SQLite", 0), 0u) << lines[0];
    }
    add("a", 1);
    EXPECT_EQ(add("a", 2), -1);  // UNIQUE refuses; the caller sees it in the result
    EXPECT_EQ(db.queryRows("SELECT COUNT(1) FROM Item")[0][0].asInt(), 1);  // the first case wrote nothing
}

// Uses no fixture, because the connection has to start out unopened; the log echo is therefore
// switched by hand.
TEST(SQLiteConnection, ClosedOrUnopenableDatabaseFailsCleanly) {
    Log::setEcho(false);
    vz::test::TempDir dir{"persistence"};
    SQLiteConnection db;
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.execute("SELECT 1"), -1);
    // SQLite creates a database file that does not exist, but not the folders above it. The failed
    // open must leave the object closed yet usable for the next open.
    EXPECT_FALSE(db.open(dir.file("no/such/folder/x.db")));
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.open(dir.file("ok.db")));
    db.close();
    // Closing a second time must do no harm.
    db.close();
    EXPECT_EQ(db.execute("SELECT 1"), -1);
    Log::setEcho(true);
}
