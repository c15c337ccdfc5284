#include "persistence/DbSalvage.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/core/Log.h"

namespace vz::orm {

using platform::Log;

namespace {

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct Column {
    std::string name;
    bool key = false;
};

std::vector<Column> columnsOf(SQLiteConnection& db, const std::string& schema, const std::string& table) {
    std::vector<Column> out;
    // table_info takes the table as an argument: nothing of the name is spliced here.
    for (const DbRow& r : db.queryRows("SELECT name, pk FROM pragma_table_info(?, ?);", {table, schema}))
        if (r.size() == 2) out.push_back({r[0].asString(), r[1].asInt() > 0});
    return out;
}

// Reads what reads of the damaged table; nothing is written while reading, so a read that
// fails never takes a write with it.
std::vector<DbRow> readTable(SQLiteConnection& db, const std::string& table, const std::string& list) {
    const std::string t = quoted(table);
    const std::string rows = "SELECT " + list + " FROM salvaged." + t + " WHERE rowid BETWEEN ? AND ?;";
    // One row by its rowid: a seek and no step to the next row, which may sit on a damaged page.
    const std::string row = "SELECT " + list + " FROM salvaged." + t + " WHERE rowid = ?;";
    const std::string next = "SELECT rowid FROM salvaged." + t + " WHERE rowid > ? ORDER BY rowid LIMIT ?;";
    std::vector<DbRow> out;
    const auto bound = db.queryRows("SELECT min(rowid), max(rowid) FROM salvaged." + t + ";");
    int64_t last = std::numeric_limits<int64_t>::min(), end = std::numeric_limits<int64_t>::max();
    if (!bound.empty() && bound[0].size() == 2 && !bound[0][0].isNull()) {
        last = bound[0][0].asInt64() - 1;
        end = bound[0][1].isNull() ? end : bound[0][1].asInt64();
    } else if (!db.lastFailed()) {
        return out;  // an empty table
    }
    int64_t step = 1;
    for (int misses = 0; last < end && misses < 64;) {
        const auto ids = db.queryRows(next, {last, 256});
        if (db.lastFailed()) {
            // Rows beyond `last` do not read: each rowid after it on its own (a damaged page holds
            // a few hundred), then past the damage in growing steps.
            bool found = false;
            for (int k = 0; k < 4096 && last < end && !found; ++k) {
                ++last;
                const auto one = db.queryRows(row, {last});
                found = !db.lastFailed() && !one.empty();
                if (found) out.push_back(one[0]);
            }
            if (found) {
                misses = 0;
                step = 1;
            } else {
                ++misses;
                last = last > end - step ? end : last + step;
                step = std::min<int64_t>(step * 2, int64_t{1} << 40);
            }
            continue;
        }
        if (ids.empty()) break;
        const int64_t first = ids.front()[0].asInt64(), upto = ids.back()[0].asInt64();
        auto got = db.queryRows(rows, {first, upto});
        if (db.lastFailed()) {
            got.clear();
            for (const DbRow& id : ids) {
                auto one = db.queryRows(row, {id[0]});
                if (!db.lastFailed()) got.insert(got.end(), one.begin(), one.end());
            }
        }
        out.insert(out.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
        last = upto;
        step = 1;
        misses = 0;
    }
    return out;
}

int64_t copyTable(SQLiteConnection& db, const std::string& table, const std::vector<std::string>& columns) {
    std::string list, marks;
    for (const std::string& c : columns) {
        list += (list.empty() ? "" : ", ") + quoted(c);
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::vector<DbRow> rows = readTable(db, table, list);
    const std::string insert =
        "INSERT OR IGNORE INTO main." + quoted(table) + "(" + list + ") VALUES(" + marks + ");";
    int64_t copied = 0;
    const bool own = db.beginTransaction();
    for (const DbRow& r : rows) copied += std::max(0, db.execute(insert, r));
    if (own && !db.commit()) copied = 0;
    return copied;
}

}  // namespace

DbSalvage::Result DbSalvage::copyInto(SQLiteConnection& db, const std::string& damagedPath) {
    Result result;
    if (db.execute("ATTACH DATABASE ? AS salvaged;", {damagedPath}) < 0) return result;
    db.execute("PRAGMA foreign_keys = OFF;");
    std::vector<std::string> tables;
    for (const DbRow& r :
         db.queryRows("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT "
                      "LIKE 'sqlite%' ORDER BY rowid;"))
        tables.push_back(r[0].asString());
    std::vector<std::string> old;
    for (const DbRow& r : db.queryRows("SELECT name FROM salvaged.sqlite_master WHERE type = 'table';"))
        old.push_back(r[0].asString());
    result.opened = !db.lastFailed();
    for (const std::string& table : tables) {
        if (std::find(old.begin(), old.end(), table) == old.end()) continue;
        const auto had = columnsOf(db, "salvaged", table);
        std::vector<std::string> common;
        bool data = false;
        for (const Column& c : columnsOf(db, "main", table)) {
            const bool there =
                std::any_of(had.begin(), had.end(), [&](const Column& h) { return h.name == c.name; });
            if (!there) continue;
            common.push_back(c.name);
            data = data || !c.key;
        }
        // Nothing but keys in common: another table under the same name.
        if (!data) continue;
        const int64_t copied = copyTable(db, table, common);
        if (copied > 0) ++result.tables;
        result.rows += copied;
        Log::info("Database salvage: " + table + ": " + std::to_string(copied) + " rows copied");
    }
    // A row whose parent did not survive is dropped, as the cascade would have (and its own
    // children with it on the next pass).
    for (int pass = 0; pass < 8; ++pass) {
        bool dropped = false;
        for (const DbRow& r : db.queryRows("PRAGMA main.foreign_key_check;")) {
            if (r.size() < 2 || r[1].isNull()) continue;
            const std::string table = r[0].asString();
            if (std::find(tables.begin(), tables.end(), table) == tables.end()) continue;
            if (db.execute("DELETE FROM main." + quoted(table) + " WHERE rowid = ?;", {r[1]}) > 0) {
                --result.rows;
                dropped = true;
            }
        }
        if (!dropped) break;
    }
    db.execute("PRAGMA foreign_keys = ON;");
    if (db.execute("DETACH DATABASE salvaged;") < 0) Log::warning("Database salvage: " + db.lastError());
    return result;
}

}  // namespace vz::orm
