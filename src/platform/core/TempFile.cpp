#include "platform/core/TempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace vz::platform {

namespace fs = std::filesystem;

namespace {
constexpr const char* kSuffix = ".part";
}

std::string TempFile::temporaryPathFor(const std::string& finalPath) {
    const fs::path p(finalPath);
    return (p.parent_path() / ("." + p.filename().string() + kSuffix)).string();
}

bool TempFile::isTemporaryName(const std::string& fileName) {
    const size_t suffix = std::strlen(kSuffix);
    // At least one character must stand between the dot and the suffix: ".a.part" passes, "..part"
    // does not.
    return fileName.size() > suffix + 1 && fileName.front() == '.' &&
           fileName.compare(fileName.size() - suffix, suffix, kSuffix) == 0;
}

bool TempFile::commit(const std::string& tmpPath, const std::string& finalPath, std::string* error,
                      bool toDisk) {
    auto failWith = [&](const std::string& why) {
        discard(tmpPath);
        if (error) *error = why;
        return false;
    };
    // The data must be on disk before the name is: otherwise a crash can leave the final name
    // on an empty file.
    if (toDisk) {
        const int fd = ::open(tmpPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return failWith("Cannot open " + tmpPath + ": " + std::strerror(errno));
        const bool synced = ::fsync(fd) == 0;
        // Saved here because the close below may overwrite errno before the message is built.
        const int syncErr = errno;
        ::close(fd);
        if (!synced) return failWith("Cannot write " + finalPath + ": " + std::strerror(syncErr));
    }
    if (std::rename(tmpPath.c_str(), finalPath.c_str()) != 0)
        return failWith("Cannot write " + finalPath + ": " + std::strerror(errno));
    return true;
}

void TempFile::discard(const std::string& tmpPath) {
    std::error_code ec;
    fs::remove(tmpPath, ec);
}

std::vector<std::string> TempFile::removeLeftovers(const std::string& folder) {
    std::vector<std::string> removed;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        if (!isTemporaryName(name) || it->is_symlink(typeEc)) continue;
        const bool file = it->is_regular_file(typeEc);
        if (!file && !it->is_directory(typeEc)) continue;
        std::error_code rmEc;
        // A folder under a temporary name is a set of files that was being built (stems).
        if (file ? fs::remove(it->path(), rmEc) : fs::remove_all(it->path(), rmEc) > 0) {
            removed.push_back(name);
            Log::info("Removed leftover temporary file " + it->path().string());
        }
    }
    return removed;
}

}  // namespace vz::platform
