#include "persistence/EditJournal.h"

#include <filesystem>
#include <system_error>

#include "persistence/CompositionPersistor.h"
#include "persistence/DBSingleton.h"
#include "persistence/Pattern.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace vz::comp {

using platform::Log;

namespace {
constexpr const char* CLEAR_REDO_SQL = "\nDELETE FROM EditStep WHERE compositionID=? AND undone=1;\n";
constexpr const char* INSERT_STEP_SQL =
    "\nINSERT INTO EditStep(compositionID, undone, label) VALUES(?, 0, ?);\n";
constexpr const char* LAST_ROWID_SQL = "SELECT last_insert_rowid();";
constexpr const char* TRIM_SQL =
    "\nDELETE FROM EditStep WHERE ID IN (SELECT ID FROM EditStep WHERE compositionID=? AND undone=0 ORDER "
    "BY ID DESC LIMIT -1 OFFSET ?);\n";
constexpr const char* NEXT_SEQ_SQL = "\nSELECT COALESCE(MAX(seq), -1) + 1 FROM EditChange WHERE stepID=?;\n";
constexpr const char* INSERT_CHANGE_SQL =
    "\nINSERT INTO EditChange(stepID, seq, kind, rowNumber, colNumber, patternID) VALUES(?, ?, ?, ?, ?, "
    "?);\n";
constexpr const char* REPLACE_CHANGE_SQL =
    "\nUPDATE EditChange SET kind=?, rowNumber=?, colNumber=?, patternID=? WHERE stepID=?;\n";
constexpr const char* RELABEL_SQL = "\nUPDATE EditStep SET label=? WHERE ID=?;\n";
constexpr const char* LAST_DONE_SQL =
    "\nSELECT ID, label FROM EditStep WHERE compositionID=? AND undone=0 ORDER BY ID DESC LIMIT 1;\n";
constexpr const char* FIRST_UNDONE_SQL =
    "\nSELECT ID, label FROM EditStep WHERE compositionID=? AND undone=1 ORDER BY ID ASC LIMIT 1;\n";
constexpr const char* CHANGES_SQL =
    "\nSELECT kind, rowNumber, colNumber, patternID FROM EditChange WHERE stepID=? ORDER BY seq;\n";
constexpr const char* SET_UNDONE_SQL = "\nUPDATE EditStep SET undone=? WHERE ID=?;\n";
constexpr const char* DELETE_STEP_SQL = "\nDELETE FROM EditStep WHERE ID=?;\n";
constexpr const char* DEPTHS_SQL =
    "\nSELECT COALESCE(SUM(undone=0), 0), COALESCE(SUM(undone=1), 0) FROM EditStep WHERE compositionID=?;\n";
constexpr const char* UNREFERENCED_TAKES_SQL =
    "\nSELECT p.ID, p.groupName FROM Pattern p WHERE p.packName = 'VOICE'\nAND NOT EXISTS (SELECT 1 FROM "
    "Cell c WHERE c.patternID = p.ID)\nAND NOT EXISTS (SELECT 1 FROM EditChange e WHERE e.patternID = "
    "p.ID);\n";
constexpr const char* DELETE_PATTERN_SQL = "\nDELETE FROM Pattern WHERE ID=?;\n";
}  // namespace

std::optional<int> EditJournal::addStep(int compositionID, const std::string& label) {
    auto& db = DBSingleton::db();
    if (db.execute(CLEAR_REDO_SQL, {compositionID}) < 0) return std::nullopt;
    if (db.execute(INSERT_STEP_SQL, {compositionID, label}) != 1) return std::nullopt;
    const auto id = db.queryRows(LAST_ROWID_SQL);
    if (id.empty() || id[0].empty()) return std::nullopt;
    if (db.execute(TRIM_SQL, {compositionID, DEPTH}) < 0) return std::nullopt;
    return id[0][0].asInt();
}

bool EditJournal::addChanges(int stepID, const std::vector<orm::CellChange>& changes) {
    auto& db = DBSingleton::db();
    const auto next = db.queryRows(NEXT_SEQ_SQL, {stepID});
    if (next.empty() || next[0].empty()) return false;
    int seq = next[0][0].asInt();
    for (const orm::CellChange& c : changes)
        if (db.execute(INSERT_CHANGE_SQL, {stepID, seq++, c.kind, c.rowNumber, c.colNumber, c.patternID}) !=
            1)
            return false;
    return true;
}

bool EditJournal::relabel(int stepID, const std::string& label) {
    return DBSingleton::db().execute(RELABEL_SQL, {label, stepID}) == 1;
}

bool EditJournal::replaceOnlyChange(int stepID, const orm::CellChange& c) {
    return DBSingleton::db().execute(REPLACE_CHANGE_SQL,
                                     {c.kind, c.rowNumber, c.colNumber, c.patternID, stepID}) == 1;
}

std::optional<EditJournal::Step> EditJournal::stepWhere(const char* sql, int compositionID) {
    auto& db = DBSingleton::db();
    const auto rows = db.queryRows(sql, {compositionID});
    if (rows.empty() || rows[0].size() < 2) return std::nullopt;
    Step step{rows[0][0].asInt(), rows[0][1].asString(), {}};
    const auto changes = db.queryRows(CHANGES_SQL, {step.ID});
    if (db.lastFailed()) return std::nullopt;
    step.changes.reserve(changes.size());
    for (const auto& r : changes)
        if (r.size() == 4) step.changes.push_back({r[0].asInt(), r[1].asInt(), r[2].asInt(), r[3].asInt()});
    return step;
}

std::optional<EditJournal::Step> EditJournal::lastDone(int compositionID) {
    return stepWhere(LAST_DONE_SQL, compositionID);
}

std::optional<EditJournal::Step> EditJournal::firstUndone(int compositionID) {
    return stepWhere(FIRST_UNDONE_SQL, compositionID);
}

bool EditJournal::setUndone(int stepID, bool undone) {
    return DBSingleton::db().execute(SET_UNDONE_SQL, {undone ? 1 : 0, stepID}) == 1;
}

bool EditJournal::deleteStep(int stepID) { return DBSingleton::db().execute(DELETE_STEP_SQL, {stepID}) >= 0; }

EditJournal::Depths EditJournal::depths(int compositionID) {
    if (!DBSingleton::I || !DBSingleton::I->initialized) return {};
    const auto rows = DBSingleton::db().queryRows(DEPTHS_SQL, {compositionID});
    if (rows.empty() || rows[0].size() < 2) return {};
    return {rows[0][0].asInt(), rows[0][1].asInt()};
}

std::string EditJournal::lastLabel(int compositionID) {
    if (!DBSingleton::I || !DBSingleton::I->initialized) return {};
    const auto rows = DBSingleton::db().queryRows(LAST_DONE_SQL, {compositionID});
    return rows.empty() || rows[0].size() < 2 ? std::string() : rows[0][1].asString();
}

std::optional<std::vector<std::string>> EditJournal::dropUnreferencedTakes() {
    auto& db = DBSingleton::db();
    const auto rows = db.queryRows(UNREFERENCED_TAKES_SQL);
    if (db.lastFailed()) return std::nullopt;
    std::vector<std::string> files;
    for (const auto& r : rows) {
        if (r.size() < 2) continue;
        if (db.execute(DELETE_PATTERN_SQL, {r[0].asInt()}) < 0) return std::nullopt;
        files.push_back(r[1].asString());
    }
    return files;
}

int EditJournal::removeUnreferencedTakes() {
    namespace fs = std::filesystem;
    auto& db = DBSingleton::db();
    int removed = 0;
    if (db.beginTransaction()) {
        const auto files = dropUnreferencedTakes();
        if (files && db.commit()) {
            for (const std::string& f : *files)
                removed += CompositionPersistor::deleteRecordingFile(f) ? 1 : 0;
        } else if (db.inTransaction()) {
            db.rollback();
        }
    }
    const fs::path dir = platform::Paths::dataDir();
    std::error_code ec;
    std::vector<std::string> candidates;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The takes of a database kept aside may still be wanted from it.
        if (name.find(".unreadable-") != std::string::npos) return removed;
        if (CompositionPersistor::isRecordingFileName(name) && it->is_regular_file(ec))
            candidates.push_back(name);
    }
    for (const std::string& name : candidates) {
        const auto rows = db.queryRows(orm::Pattern::SELECT_PATTERN_BY_FILE_NAME_SQL, {name});
        if (db.lastFailed() || !rows.empty()) continue;
        Log::info("Removing the recording " + name + ": nothing refers to it");
        removed += CompositionPersistor::deleteRecordingFile(name) ? 1 : 0;
    }
    return removed;
}

}  // namespace vz::comp
