#include "export/mytracks/TrackFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "export/StemNames.h"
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

std::optional<std::string> TrackFiles::stemsFolderOf(const std::string& fileName) {
    if (!pathOf(fileName)) return std::nullopt;
    const auto folder = pathOf(orlenti::Vesmira::comp::TrackList::StemNames::folderFor(fileName));
    std::error_code ec;
    if (!folder || !std::filesystem::is_directory(*folder, ec)) return std::nullopt;
    return folder;
}

bool TrackFiles::removeFile(const std::string& fileName) {
    const auto path = pathOf(fileName);
    std::string ext = std::filesystem::path(fileName).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!path || ext != ".mp3") {
        Log::warning("my tracks: not deleting " + fileName + ": not an exported track's file name");
        return true;  // nothing of ours to remove
    }
    std::error_code ec;
    if (const auto stems = stemsFolderOf(fileName)) {
        std::filesystem::remove_all(*stems, ec);
        if (ec) {
            Log::warning("my tracks: cannot delete " + *stems + ": " + ec.message());
            return false;
        }
    }
    if (!std::filesystem::exists(*path, ec)) return true;
    if (!std::filesystem::remove(*path, ec) && ec) {
        Log::warning("my tracks: cannot delete " + *path + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace vz::wdgt
