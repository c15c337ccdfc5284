#include "platform/content/ContentManifest.h"

#include <algorithm>

#include "platform/content/ContentJson.h"
#include "platform/content/ContentPaths.h"
#include "platform/content/Sha256.h"

namespace vz::platform {

Result<ContentManifest> ContentManifest::parse(std::string_view text) {
    std::string error;
    auto doc = ContentJson::parseDocument(text, 1, error);
    if (!doc) return Failure::of(error);
    ContentManifest m;
    std::vector<const ContentJson::Json*> files;
    if (!ContentJson::getString(*doc, "key", true, m.key_, error) ||
        !ContentJson::getObjectList(*doc, "files", files, error)) {
        return Failure::of(error);
    }
    if (m.key_.empty()) {
        error = "key: empty";
        return Failure::of(error);
    }
    m.files_.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string where = "files[" + std::to_string(i) + "]";
        File f;
        if (!ContentJson::getString(*files[i], "path", true, f.path, error, where) ||
            !ContentJson::getInt64(*files[i], "size", true, f.size, error, where) ||
            !ContentJson::getString(*files[i], "sha256", true, f.sha256, error, where)) {
            return Failure::of(error);
        }
        if (!ContentPaths::isSafeRelative(f.path)) {
            error = where + ".path: unsafe path";
            return Failure::of(error);
        }
        if (f.size < 0 || f.size > kMaxFileSize) {
            error = where + ".size: out of range";
            return Failure::of(error);
        }
        if (!Sha256::isHexDigest(f.sha256)) {
            error = where + ".sha256: not 64 hex digits";
            return Failure::of(error);
        }
        std::transform(f.sha256.begin(), f.sha256.end(), f.sha256.begin(),
                       [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
        m.files_.push_back(std::move(f));
    }
    for (size_t i = 0; i < m.files_.size(); ++i) {
        if (!m.index_.emplace(m.files_[i].path, i).second) {
            error = "files: " + m.files_[i].path + " is listed twice";
            return Failure::of(error);
        }
    }
    if (!m.find("pack.json")) {
        error = "files: pack.json is not listed";
        return Failure::of(error);
    }
    return m;
}

const ContentManifest::File* ContentManifest::find(std::string_view path) const {
    auto it = index_.find(path);
    // The pointer leads into this manifest's own list and must not outlive it.
    return it == index_.end() ? nullptr : &files_[it->second];
}

int64_t ContentManifest::totalSize() const {
    int64_t sum = 0;
    for (const File& f : files_) sum += f.size;
    return sum;
}

}  // namespace vz::platform
