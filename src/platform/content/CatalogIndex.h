#pragma once
// catalog.json: every catalogue key with the locations (relative to remote/) of its manifests.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace vz::platform {

class CatalogIndex {
public:
    // A key names this many distinct manifests at most; an entry with more is left out.
    static constexpr size_t kMaxLocationsPerKey = 16;
    // Keys kept from one document; the rest are left out (named once in `warnings`).
    static constexpr size_t kMaxKeys = 4096;

    // Fails, saying why, when the document as a whole is unusable. A single bad entry is
    // left out (and named in `warnings`) so that one broken pack does not hide the others.
    // A location listed twice for a key counts once, so the work per key stays bounded by
    // kMaxLocationsPerKey whatever the document repeats.
    static Result<CatalogIndex> parse(std::string_view text, std::vector<std::string>* warnings = nullptr);

    // Empty when the key is not in the catalogue.
    const std::vector<std::string>& locationsOf(const std::string& key) const;
    const std::map<std::string, std::vector<std::string>>& entries() const { return entries_; }

private:
    std::map<std::string, std::vector<std::string>> entries_;
};

}  // namespace vz::platform
