/*
 * Keeps downloaded files and index documents under one root folder. New content is written at a
 * path from newTempPath() and then renamed to its final place, so a reader meets a whole file or
 * none. open() has to run first, since nothing else here creates the folders. The object holds
 * just the root path; the state is on disk, apart from a process-wide counter that keeps temp
 * names apart.
 */
#include "platform/content/ContentCache.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "platform/content/Sha256.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace vz::platform {
namespace {

std::atomic<uint64_t> g_tempCounter{0};

bool writeWhole(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The flush and close calls stand left of `&& ok`, so both run even after a short write and
    // the file is closed on every path.
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

ContentCache::ContentCache(std::string root) : root_(std::move(root)) {}

bool ContentCache::open() {
    std::error_code ec;
    for (const char* sub : {"objects", "index", "tmp"}) {
        fs::create_directories(fs::path(root_) / sub, ec);
        if (ec) {
            Log::error("ContentCache: cannot create " + (fs::path(root_) / sub).string() + ": " +
                       ec.message());
            return false;
        }
    }
    // Left over from a run that stopped mid-download.
    for (auto it = fs::directory_iterator(fs::path(root_) / "tmp", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        // A separate code, so that one entry that cannot be removed does not end the loop through
        // `ec` or make open() fail.
        std::error_code rmEc;
        fs::remove_all(it->path(), rmEc);
    }
    return true;
}

std::string ContentCache::objectPath(std::string_view sha256) const {
    return (fs::path(root_) / "objects" / std::string(sha256)).string();
}

bool ContentCache::hasObject(std::string_view sha256, int64_t size) const {
    std::error_code ec;
    const auto actual = fs::file_size(objectPath(sha256), ec);
    // Compares the size alone and does not hash the content again; a missing file sets `ec` and
    // counts as absent.
    return !ec && static_cast<int64_t>(actual) == size;
}

bool ContentCache::readObject(std::string_view sha256, int64_t size, std::vector<uint8_t>& out) const {
    if (!hasObject(sha256, size)) return false;
    std::FILE* f = std::fopen(objectPath(sha256).c_str(), "rb");
    if (!f) return false;
    // Sized before the read, so `out` has no meaningful content when the read then fails.
    out.resize(static_cast<size_t>(size));
    const bool ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    std::fclose(f);
    return ok;
}

void ContentCache::removeObject(std::string_view sha256) const {
    std::error_code ec;
    fs::remove(objectPath(sha256), ec);
}

std::string ContentCache::newTempPath() const {
    static const uint64_t salt = std::random_device{}();
    // The counter separates two calls that fall in the same clock tick: one name ends in
    // "-0.part", the next in "-1.part".
    const uint64_t n = g_tempCounter.fetch_add(1);
    const auto t = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (fs::path(root_) / "tmp" / (std::to_string(salt ^ t) + "-" + std::to_string(n) + ".part"))
        .string();
}

bool ContentCache::adoptTemp(const std::string& tempPath, std::string_view sha256) const {
    std::error_code ec;
    // The digest becomes a file name, so its form is checked before it can shape a path. The
    // content is not hashed here; the caller has done that. On failure the temp file is removed,
    // so the caller has nothing to clean up.
    if (!Sha256::isHexDigest(sha256)) {
        fs::remove(tempPath, ec);
        return false;
    }
    fs::rename(tempPath, objectPath(sha256), ec);
    if (ec) {
        Log::error("ContentCache: cannot move a download into the cache: " + ec.message());
        fs::remove(tempPath, ec);
        return false;
    }
    return true;
}

bool ContentCache::writeIndex(std::string_view name, std::string_view text) const {
    const std::string tmp = newTempPath();
    const std::string dest = (fs::path(root_) / "index" / (std::string(name) + ".json")).string();
    std::error_code ec;
    if (!writeWhole(tmp, text)) {
        fs::remove(tmp, ec);
        Log::error("ContentCache: cannot write " + tmp);
        return false;
    }
    // Replaces an earlier document of the same name in one step; until then readIndex() still
    // returns the old text.
    fs::rename(tmp, dest, ec);
    if (ec) {
        fs::remove(tmp, ec);
        Log::error("ContentCache: cannot write " + dest);
        return false;
    }
    return true;
}

std::optional<std::string> ContentCache::readIndex(std::string_view name) const {
    std::ifstream in(fs::path(root_) / "index" / (std::string(name) + ".json"), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

void ContentCache::removeIndex(std::string_view name) const {
    std::error_code ec;
    fs::remove(fs::path(root_) / "index" / (std::string(name) + ".json"), ec);
}

}  // namespace vz::platform
