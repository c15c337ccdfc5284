#pragma once
// catalog.json: every catalogue key with the locations (relative to remote/) of its manifests.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz::platform {

class CatalogIndex {
public:
    // nullopt and `error` when the document as a whole is unusable. A single bad entry is
    // left out (and named in `warnings`) so that one broken pack does not hide the others.
    static std::optional<CatalogIndex> parse(std::string_view text, std::string& error,
                                             std::vector<std::string>* warnings = nullptr);

    // Empty when the key is not in the catalogue.
    const std::vector<std::string>& locationsOf(const std::string& key) const;
    const std::map<std::string, std::vector<std::string>>& entries() const { return entries_; }

private:
    std::map<std::string, std::vector<std::string>> entries_;
};

}  // namespace vz::platform
