#include "persistence/TrackMix.h"

#include <algorithm>
#include <cmath>

#include "persistence/DBSingleton.h"
#include "platform/core/Log.h"

namespace vz::orm {

const std::vector<DbColumn<TrackMix>>& TrackMix::columns() {
    static const std::vector<DbColumn<TrackMix>> c{
        column<&TrackMix::ID>("ID", true),         column<&TrackMix::compositionID>("compositionID"),
        column<&TrackMix::rowNumber>("rowNumber"), column<&TrackMix::volume>("volume"),
        column<&TrackMix::mute>("mute"),           column<&TrackMix::solo>("solo")};
    return c;
}

namespace {
bool ensureTable(SQLiteConnection& db) {
    if (db.execute(TrackMix::CREATE_SQL) >= 0) return true;
    platform::Log::error("The track mix table cannot be made: " + db.lastError());
    return false;
}
}  // namespace

std::optional<std::vector<TrackMix>> TrackMix::getAll(int compositionID) {
    auto& db = DBSingleton::db();
    if (!ensureTable(db)) return std::nullopt;
    auto rows = db.queryRecords<TrackMix>(SELECT_OF_COMPOSITION_SQL, {compositionID});
    if (db.lastFailed()) {
        platform::Log::error("The track mix cannot be read: " + db.lastError());
        return std::nullopt;
    }
    return rows;
}

int TrackMix::code() const {
    const long thousandths = std::lround(std::clamp(volume, 0.0, 1.5) * 1000.0);
    return static_cast<int>(thousandths) * 4 + (mute ? 2 : 0) + (solo ? 1 : 0);
}

TrackMix TrackMix::fromCode(int compositionID, int rowNumber, int code) {
    TrackMix m;
    m.compositionID = compositionID;
    m.rowNumber = rowNumber;
    m.volume = std::clamp(static_cast<double>(std::max(code, 0) / 4) / 1000.0, 0.0, 1.5);
    m.mute = (code & 2) ? 1 : 0;
    m.solo = (code & 1) ? 1 : 0;
    return m;
}

bool TrackMix::store() const {
    auto& db = DBSingleton::db();
    if (!ensureTable(db)) return false;
    if (db.execute(UPSERT_SQL, {compositionID, rowNumber, volume, mute, solo}) >= 0) return true;
    platform::Log::error("The mix of row " + std::to_string(rowNumber) +
                         " cannot be stored: " + db.lastError());
    return false;
}

}  // namespace vz::orm
