/*
 * Holds the data and assets folders in process-wide strings and builds paths from them. The data
 * folder is settled on first use: dataDir falls back to defaultDataDir and passes it through
 * setDataDir, which also creates it. An override therefore has to come before anything is opened
 * there.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace vz::platform {
namespace {
std::string& dataDirRef() {
    static std::string d;
    return d;
}
std::string& assetsDirRef() {
    static std::string d = "assets";
    return d;
}
}  // namespace

const std::string& Paths::dataDir() {
    if (dataDirRef().empty()) setDataDir(defaultDataDir());
    return dataDirRef();
}

void Paths::setDataDir(std::string dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A failed creation is logged, yet the path is still set, so dataDir does not try again on its
    // next call.
    if (ec) Log::error("cannot create data directory " + dir + ": " + ec.message());
    dataDirRef() = std::move(dir);
}

const std::string& Paths::assetsDir() { return assetsDirRef(); }
void Paths::setAssetsDir(std::string dir) { assetsDirRef() = std::move(dir); }

std::string Paths::join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool Paths::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

std::string Paths::defaultDataDir() {
    // A variable set to an empty string counts as unset; with neither variable, the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return join(xdg, "vesmira");
    if (const char* home = std::getenv("HOME"); home && *home)
        return join(join(home, ".local/share"), "vesmira");
    return "vesmira-data";
}

std::string Paths::executableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace vz::platform
