/*
 * Turns stored track names into paths in the data directory; deletion goes through the same name
 * check as playing and sharing.
 */
#include "export/mytracks/TrackFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace vz::wdgt {

using platform::Log;

std::optional<std::string> TrackFiles::pathOf(const std::string& fileName) {
    // Only a whole name of dots is refused, so "a..b.mp3" passes. An embedded null character would
    // cut the path short in system calls.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of("/\\") != std::string::npos || fileName.find('\0') != std::string::npos)
        return std::nullopt;
    return platform::Paths::join(platform::Paths::dataDir(), fileName);
}

void TrackFiles::removeFile(const std::string& fileName) {
    const auto path = pathOf(fileName);
    if (!path || !fileName.ends_with(".mp3")) {
        Log::warning("my tracks: not deleting " + fileName + ": not an exported track's file name");
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(*path, ec)) return;
    // False without an error means the file was already gone, which is no reason to warn.
    if (!std::filesystem::remove(*path, ec) && ec)
        Log::warning("my tracks: cannot delete " + *path + ": " + ec.message());
}

}  // namespace vz::wdgt
