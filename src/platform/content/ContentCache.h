#pragma once
// The local cache of downloaded content, a folder of the app's data directory:
//   objects/<sha256>   verified file contents, named by their hash (never by a server path)
//   index/<name>.json  documents the catalogue keeps (catalog, complete manifests), by hashed name
//   tmp/               downloads in progress; anything left there is stale and removed on open
// An object is only ever created by renaming a verified temp file, so objects/ holds nothing
// partial. Safe to use from several threads: every change is a single rename or remove.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz::platform {

class ContentCache {
public:
    explicit ContentCache(std::string root);

    // Creates the folders and clears tmp/. False (and a log line) when the folder is unusable.
    bool open();
    const std::string& root() const { return root_; }

    std::string objectPath(std::string_view sha256) const;
    // The object exists with exactly `size` bytes.
    bool hasObject(std::string_view sha256, int64_t size) const;
    // Reads a whole object; false when missing, unreadable or not `size` bytes.
    bool readObject(std::string_view sha256, int64_t size, std::vector<uint8_t>& out) const;
    void removeObject(std::string_view sha256) const;

    // A fresh path in tmp/ for one download.
    std::string newTempPath() const;
    // Renames a verified temp file into objects/ under its hash.
    bool adoptTemp(const std::string& tempPath, std::string_view sha256) const;

    // `name` must be a plain file name (the catalogue passes hashes).
    bool writeIndex(std::string_view name, std::string_view text) const;
    std::optional<std::string> readIndex(std::string_view name) const;
    void removeIndex(std::string_view name) const;

private:
    std::string root_;
};

}  // namespace vz::platform
