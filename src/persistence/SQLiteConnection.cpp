/*
 * Runs SQL text against one SQLite database and turns result rows into DbValue rows. Statements,
 * queries and transaction commands all go through run, which takes a prepared statement from the
 * cache, binds the arguments, steps it and counts changes. Each run first clears the last-error
 * state and fail sets it again, so the error accessors describe the latest run or open. Cached
 * statements belong to the open handle and are finalized before it closes.
 */
#include "persistence/SQLiteConnection.h"

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace vz::orm {

using vz::platform::Log;

namespace {

// Resets a statement (and drops its bindings) when a run ends, however it ends, so no
// statement keeps a read open or a value alive between runs.
struct ResetOnExit {
    sqlite3_stmt* s;
    ~ResetOnExit() {
        // Resetting alone keeps the bindings, so they are cleared separately.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// Statement texts span several lines; flattening them keeps each error on one log line.
std::string oneLine(std::string_view sql) {
    std::string s(sql);
    for (char& c : s)
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    return s;
}

bool onlySpace(const char* p) {
    for (; *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

}  // namespace

SQLiteConnection::~SQLiteConnection() { close(); }

bool SQLiteConnection::open(const std::string& path) {
    // Reopening drops the old handle and its statements, which cannot be used with a new
    // connection.
    close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        lastFailed_ = true;
        lastErrorCode_ = rc & 0xff;
        // The message lives in the handle, so it is copied before the close below. Without a
        // handle only the result code can be described.
        lastError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        Log::error("SQLite: cannot open " + path + ": " + lastError_);
        // SQLite usually hands back a handle even when opening fails, and it must be released;
        // closing null does nothing.
        sqlite3_close(db);
        return false;
    }
    // Extended codes are switched on here, which is why stored codes are masked to their low byte.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs_);
    db_ = db;
    path_ = path;
    lastFailed_ = false;
    lastErrorCode_ = 0;
    lastError_.clear();
    return true;
}

void SQLiteConnection::setBusyTimeout(int milliseconds) {
    busyTimeoutMs_ = milliseconds;
    if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

void SQLiteConnection::close() {
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so these
    // go first.
    for (auto& [text, stmt] : cache_) sqlite3_finalize(stmt);
    cache_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SQLiteConnection::fail(std::string_view sql, const std::string& what, int code) {
    lastFailed_ = true;
    lastError_ = what;
    // The low byte is the primary code: 2067, a UNIQUE violation, becomes 19, SQLITE_CONSTRAINT.
    // Failures detected by this class itself use the default 1, SQLITE_ERROR.
    lastErrorCode_ = code & 0xff;
    Log::error("SQLite: " + what + " in: " + oneLine(sql));
}

std::string SQLiteConnection::deleteStatementFor(const char* table, const char* key) {
    return std::string("DELETE FROM ") + table + " WHERE " + key + " = ?";
}

sqlite3_stmt* SQLiteConnection::prepared(std::string_view sql) {
    std::string key(sql);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length includes the terminating zero, which spares SQLite a copy of the text. The
    // persistent flag tells it that the statement will be kept for long.
    int rc = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()) + 1, SQLITE_PREPARE_PERSISTENT,
                                &stmt, &tail);
    if (rc != SQLITE_OK) {
        fail(sql, sqlite3_errmsg(db_), rc);
        return nullptr;
    }
    // Empty text or a lone comment prepares successfully but yields no statement.
    if (!stmt) {
        fail(sql, "no statement in text");
        return nullptr;
    }
    // SQLite compiles only the first statement and would silently leave the rest unrun. Trailing
    // whitespace is accepted, since many texts end in a newline.
    if (tail && !onlySpace(tail)) {
        sqlite3_finalize(stmt);
        fail(sql, "more than one statement in one text");
        return nullptr;
    }
    // Only statements that passed every check are cached, so a rejected text is prepared again on
    // its next use.
    cache_.emplace(std::move(key), stmt);
    return stmt;
}

int SQLiteConnection::run(std::string_view sql, const DbArgs& args, Table* out, size_t maxRows) {
    lastFailed_ = false;
    lastErrorCode_ = 0;
    lastError_.clear();
    if (!db_) {
        fail(sql, "database is not open");
        return -1;
    }
    sqlite3_stmt* stmt = prepared(sql);
    if (!stmt) return -1;
    // Declared before binding, so the early returns below also leave the cached statement ready
    // for reuse.
    ResetOnExit guard{stmt};

    const int params = sqlite3_bind_parameter_count(stmt);
    // SQLite treats an unbound parameter as NULL, so a missing argument would otherwise go
    // unnoticed.
    if (params != static_cast<int>(args.size())) {
        fail(sql,
             "statement takes " + std::to_string(params) + " arguments, got " + std::to_string(args.size()));
        return -1;
    }
    // Arguments count from 0 but SQLite parameters from 1, hence i + 1.
    for (int i = 0; i < params; ++i) {
        const DbValue& v = args[static_cast<size_t>(i)];
        int rc;
        if (v.isNull())
            rc = sqlite3_bind_null(stmt, i + 1);
        else if (v.isInteger())
            rc = sqlite3_bind_int64(stmt, i + 1, v.asInt64());
        else if (v.isReal())
            rc = sqlite3_bind_double(stmt, i + 1, v.asDouble());
        else {
            const std::string s = v.asString();
            // SQLITE_TRANSIENT makes SQLite copy the text, because s is destroyed before the
            // statement is stepped.
            rc = sqlite3_bind_text(stmt, i + 1, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            fail(sql, sqlite3_errmsg(db_), rc);
            return -1;
        }
    }

    const int columns = sqlite3_column_count(stmt);
    if (out) {
        out->columnNames.clear();
        for (int c = 0; c < columns; ++c) {
            const char* n = sqlite3_column_name(stmt, c);
            out->columnNames.emplace_back(n ? n : "");
        }
    }

    // This running total is compared after the loop to tell whether the statement changed
    // anything.
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            fail(sql, sqlite3_errmsg(db_), rc);
            return -1;
        }
        // The limit is checked when a further row arrives: with maxRows 1, the first row is stored
        // and a second one ends the loop.
        if (!out || out->rows.size() >= maxRows) {
            if (out) break;  // enough rows
            continue;        // a statement run for its effect may still return rows (PRAGMA)
        }
        DbRow row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                default: {
                    // Text is fetched before its size, since the fetch may convert the value and
                    // change its byte count. Blobs also take this path and become text.
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    const int n = sqlite3_column_bytes(stmt, c);
                    row.emplace_back(std::string(p ? p : "", static_cast<size_t>(n)));
                }
            }
        }
        out->rows.push_back(std::move(row));
    }
    // sqlite3_changes keeps the count of the last INSERT/UPDATE/DELETE across other statements,
    // so only trust it when this statement changed something.
    if (sqlite3_total_changes64(db_) == before) return 0;
    // Counts only rows changed directly: deleting one parent row gives 1, however many children a
    // cascade removes.
    return static_cast<int>(sqlite3_changes64(db_));
}

int SQLiteConnection::execute(std::string_view sql, const DbArgs& args) { return run(sql, args, nullptr); }

std::vector<DbRow> SQLiteConnection::queryRows(std::string_view sql, const DbArgs& args) {
    Table t;
    if (run(sql, args, &t) < 0) return {};
    // A member of a local is not moved implicitly, so without std::move all rows would be copied.
    return std::move(t.rows);
}

// SQLite does not nest BEGIN, so this returns false while a transaction is open.
bool SQLiteConnection::beginTransaction() { return execute("BEGIN;") >= 0; }
bool SQLiteConnection::commit() { return execute("COMMIT;") >= 0; }
bool SQLiteConnection::rollback() { return execute("ROLLBACK;") >= 0; }
// Autocommit is off exactly while a transaction is open.
bool SQLiteConnection::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

}  // namespace vz::orm
