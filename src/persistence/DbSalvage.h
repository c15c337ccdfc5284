#pragma once
// Copies what still reads of a damaged database file into the fresh one that replaced it: table
// by table (every table of the fresh schema, whatever later versions add), in runs of rows, and
// row by row around a run that fails to read, skipping past pages that do not read at all. Rows
// that lost the row they refer to are dropped, so the fresh file keeps its foreign keys.
//
// Only the fresh schema's own table and column names ever reach a statement (quoted); the
// damaged file's schema is only compared with them. Main thread only.
#include <cstdint>
#include <string>

#include "persistence/SQLiteConnection.h"

namespace vz::orm {

class DbSalvage {
public:
    struct Result {
        int64_t rows = 0;     // rows copied, dangling ones not counted
        int tables = 0;       // tables of which at least one row was copied
        bool opened = false;  // the damaged file could be attached and its schema read
    };

    // `fresh` is open on the new database, outside any transaction; `damagedPath` names the
    // file kept aside. Foreign keys are off while copying and on again after.
    static Result copyInto(SQLiteConnection& fresh, const std::string& damagedPath);
};

}  // namespace vz::orm
