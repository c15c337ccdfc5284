/*
 * Reads the tracks of a composition, creating a single requested track on demand. Listing tracks
 * creates none.
 */
#include "persistence/Track.h"

#include "persistence/DBSingleton.h"

namespace vz::orm {

const std::vector<DbColumn<Track>>& Track::columns() {
    static const std::vector<DbColumn<Track>> c{column<&Track::ID>("ID", true),
                                                column<&Track::compositionID>("compositionID"),
                                                column<&Track::rowNumber>("rowNumber")};
    return c;
}

std::optional<Track> Track::getTrack(int compositionID, int rowNumber) {
    auto& db = DBSingleton::db();
    // The UNIQUE pair (compositionID, rowNumber) makes this a no-op for an existing track. Its
    // result is not needed: 1 for a new row and 0 for an old one both lead to the same select.
    db.execute(INSERT_OR_IGNORE_SQL, {compositionID, rowNumber});
    return db.queryFirstRecord<Track>(SELECT_TRACK_SQL, {compositionID, rowNumber});
}

std::vector<Track> Track::getTracks(int compositionID) {
    return DBSingleton::db().queryRecords<Track>(SELECT_TRACKS_OF_COMPOSITION_SQL, {compositionID});
}

}  // namespace vz::orm
