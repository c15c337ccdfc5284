/*
 * Keeps one row per app version in the ContentUpdate table, written and counted under the version
 * name fixed at build time.
 */
#include "persistence/ContentUpdate.h"

#include "persistence/DBSingleton.h"

#ifndef VZ_VERSION_NAME
#error "VZ_VERSION_NAME must be defined by the build"
#endif

namespace vz::orm {

const std::vector<DbColumn<ContentUpdate>>& ContentUpdate::columns() {
    static const std::vector<DbColumn<ContentUpdate>> c{column<&ContentUpdate::versionName>("versionName")};
    return c;
}

std::string ContentUpdate::appVersionName() { return VZ_VERSION_NAME; }

// A repeated call adds nothing: versionName is UNIQUE, so the duplicate insert is ignored.
void ContentUpdate::setContentExist() { DBSingleton::db().execute(INSERT_OR_IGNORE_SQL, {appVersionName()}); }

// A failed query yields 0 and so reads as not published.
bool ContentUpdate::isContentExist() {
    return DBSingleton::I->getIntByQuery(SELECT_CONTENT_EXIST_SQL, {appVersionName()}) > 0;
}

}  // namespace vz::orm
