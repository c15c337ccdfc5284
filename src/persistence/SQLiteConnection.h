#pragma once
// A thin RAII wrapper over one SQLite connection.
//
// It lives in persistence, not in platform: SQLite is a plain file library with no OS or device
// behind it, and only this layer speaks SQL. Keeping the wrapper next to the statements it runs
// keeps SQL out of the engine layer; the SQLite C API is used here and nowhere else.
//
// Every value reaches SQLite as a bound parameter: statement texts are constants and no value is
// ever spliced into them. Statements are prepared once per distinct text and kept for the
// connection's life. A failing statement logs the SQLite message and reports failure through its
// result (-1 changed rows, no rows, an absent record); nothing throws.
//
// Main thread only: one connection, no locks.
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "persistence/DbColumn.h"
#include "persistence/DbValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vz::orm {

class SQLiteConnection {
public:
    SQLiteConnection() = default;
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    // How long a statement waits for another connection's lock before it fails: a second
    // process holding the write lock for a moment must not make every edit fail at once.
    static constexpr int DEFAULT_BUSY_TIMEOUT_MS = 3000;

    // Opens (creating if missing) the database file at `path`. False, logged, when it cannot.
    bool open(const std::string& path);
    // Changes the busy timeout of the open connection (and of later opens).
    void setBusyTimeout(int milliseconds);
    // Finalizes the cached statements and closes the file. Safe when not open.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Runs one statement; returns the rows it changed (0 for statements that change none, such
    // as DDL or an INSERT OR IGNORE that met an existing row), or -1 when it failed.
    int execute(std::string_view sql, const DbArgs& args = {});

    // Runs one query; each row holds the column values in select-list order. Empty on failure
    // (see lastFailed()).
    std::vector<DbRow> queryRows(std::string_view sql, const DbArgs& args = {});

    // Runs one query and maps every row onto an R by column name; result columns without a
    // matching field are ignored, fields without a column keep their defaults.
    template <DbRecord R>
    std::vector<R> queryRecords(std::string_view sql, const DbArgs& args = {});

    // The first row as an R; absent when the query has no row (or failed).
    template <DbRecord R>
    std::optional<R> queryFirstRecord(std::string_view sql, const DbArgs& args = {});

    // Deletes the row of R's table whose primary key equals the record's; changed rows or -1.
    template <DbKeyedRecord R>
    int deleteRecord(const R& record);

    // One transaction at a time; each returns false (logged) when SQLite refuses.
    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    // Whether the last statement failed, and SQLite's message for it.
    bool lastFailed() const { return lastFailed_; }
    const std::string& lastError() const { return lastError_; }
    // SQLite's primary result code of the last failure (SQLITE_BUSY, SQLITE_NOTADB, ...); 0
    // after a success.
    int lastErrorCode() const { return lastErrorCode_; }
    // Number of distinct statement texts prepared so far.
    size_t cachedStatementCount() const { return cache_.size(); }

private:
    struct Table {
        std::vector<std::string> columnNames;
        std::vector<DbRow> rows;
    };
    // Prepares (or fetches) the statement, binds `args`, steps it to the end collecting rows
    // when `out` is given, and resets it. Returns the changed rows, or -1.
    int run(std::string_view sql, const DbArgs& args, Table* out, size_t maxRows = SIZE_MAX);
    sqlite3_stmt* prepared(std::string_view sql);
    void fail(std::string_view sql, const std::string& what, int code = 1);
    static std::string deleteStatementFor(const char* table, const char* key);

    template <class R>
    static std::vector<int> columnMap(const std::vector<std::string>& names);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    bool lastFailed_ = false;
    std::string lastError_;
    int lastErrorCode_ = 0;
    int busyTimeoutMs_ = DEFAULT_BUSY_TIMEOUT_MS;
};

template <class R>
std::vector<int> SQLiteConnection::columnMap(const std::vector<std::string>& names) {
    const auto& cols = R::columns();
    std::vector<int> map(names.size(), -1);
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t c = 0; c < cols.size(); ++c) {
            std::string_view a = names[i], b = cols[c].name;
            if (a.size() != b.size()) continue;
            bool same = true;
            for (size_t k = 0; k < a.size() && same; ++k)
                same = std::tolower(static_cast<unsigned char>(a[k])) ==
                       std::tolower(static_cast<unsigned char>(b[k]));
            if (same) {
                map[i] = static_cast<int>(c);
                break;
            }
        }
    }
    return map;
}

template <DbRecord R>
std::vector<R> SQLiteConnection::queryRecords(std::string_view sql, const DbArgs& args) {
    Table t;
    std::vector<R> out;
    if (run(sql, args, &t) < 0) return out;
    const auto map = columnMap<R>(t.columnNames);
    const auto& cols = R::columns();
    out.reserve(t.rows.size());
    for (const DbRow& row : t.rows) {
        R r{};
        for (size_t i = 0; i < row.size(); ++i)
            if (map[i] >= 0) cols[static_cast<size_t>(map[i])].assign(r, row[i]);
        out.push_back(std::move(r));
    }
    return out;
}

template <DbRecord R>
std::optional<R> SQLiteConnection::queryFirstRecord(std::string_view sql, const DbArgs& args) {
    Table t;
    if (run(sql, args, &t, 1) < 0 || t.rows.empty()) return std::nullopt;
    const auto map = columnMap<R>(t.columnNames);
    const auto& cols = R::columns();
    R r{};
    for (size_t i = 0; i < t.rows[0].size(); ++i)
        if (map[i] >= 0) cols[static_cast<size_t>(map[i])].assign(r, t.rows[0][i]);
    return r;
}

template <DbKeyedRecord R>
int SQLiteConnection::deleteRecord(const R& record) {
    for (const auto& c : R::columns()) {
        if (!c.primaryKey) continue;
        // Table and key names are the record type's own constants; the key value is bound.
        static const std::string sql = deleteStatementFor(R::TABLE_NAME, c.name);
        return execute(sql, {c.read(record)});
    }
    fail(R::TABLE_NAME, "record type has no primary key column");
    return -1;
}

}  // namespace vz::orm
