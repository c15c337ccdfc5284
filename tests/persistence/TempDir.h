#pragma once
// A fresh directory under the system temp folder, removed with its contents at the end.
#include <filesystem>
#include <random>
#include <string>

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::random_device rd;
        for (;;) {
            path = std::filesystem::temp_directory_path() / ("vz-persistence-" + std::to_string(rd()));
            if (std::filesystem::create_directory(path)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};
