#pragma once
// manifest.json: every file of one catalogue key with its size and SHA-256. Paths are relative
// to the manifest's folder on the server and serve only as keys and URL tails.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace vz::platform {

class ContentManifest {
public:
    struct File {
        std::string path;
        int64_t size = 0;
        std::string sha256;  // lower-case hex
    };

    // Largest single file a manifest may list.
    static constexpr int64_t kMaxFileSize = int64_t{1} << 30;

    // Fails, saying why, unless every entry is valid: safe path, listed once, size in
    // 0..kMaxFileSize, 64 hex digits; "pack.json" must be listed.
    static Result<ContentManifest> parse(std::string_view text);

    const std::string& key() const { return key_; }
    const std::vector<File>& files() const { return files_; }
    const File* find(std::string_view path) const;
    int64_t totalSize() const;

private:
    std::string key_;
    std::vector<File> files_;
    std::map<std::string, size_t, std::less<>> index_;  // path -> entry of files_
};

}  // namespace vz::platform
