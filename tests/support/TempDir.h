#pragma once
// A fresh folder under the system temp folder (or a given one), removed with its contents at the end. Its
// name carries the tag, the process and a random part, so parallel test processes and repeated runs never
// share one.
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace vz::test {

struct TempDir {
    std::filesystem::path path;

    // Under `parent` when given (a benchmark measuring a chosen disk), else the system's.
    explicit TempDir(const std::string& tag = "test", const std::filesystem::path& parent = {}) {
        std::random_device rd;
        const auto base = parent.empty() ? std::filesystem::temp_directory_path() : parent;
        for (;;) {
            path = base / ("vz_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
            if (std::filesystem::create_directories(path)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string str() const { return path.string(); }
    // A path inside the folder (not created).
    std::string file(const std::string& name) const { return (path / name).string(); }
};

}  // namespace vz::test
