#pragma once
// Marks that the content update of an app version has been published.
#include <string>
#include <vector>

#include "persistence/DbColumn.h"

namespace vz::orm {

struct ContentUpdate {
    std::string versionName;

    static const std::vector<DbColumn<ContentUpdate>>& columns();

    static constexpr const char* CREATE_SQL =
        "\nCREATE TABLE IF NOT EXISTS ContentUpdate(\nversionName VARCHAR,\nUNIQUE (versionName)\n)\n";
    static constexpr const char* INSERT_OR_IGNORE_SQL =
        "\nINSERT OR IGNORE INTO ContentUpdate(versionName) VALUES(?);\n";
    static constexpr const char* SELECT_CONTENT_EXIST_SQL =
        "\nSELECT\ncount(versionName)\nFROM ContentUpdate \nwhere\nversionName=?\n";

    // The running app's version name (set by the build).
    static std::string appVersionName();
    // Records that the content update of this app version is published (once).
    static void setContentExist();
    // Whether setContentExist has run for this app version.
    static bool isContentExist();
};

}  // namespace vz::orm
