#include "platform/content/CatalogIndex.h"

#include "platform/content/ContentJson.h"
#include "platform/content/ContentPaths.h"

namespace vz::platform {

std::optional<CatalogIndex> CatalogIndex::parse(std::string_view text, std::string& error,
                                                std::vector<std::string>* warnings) {
    auto doc = ContentJson::parseDocument(text, 1, error);
    if (!doc) return std::nullopt;
    auto packs = doc->find("packs");
    if (packs == doc->end() || !packs->is_object()) {
        error = "packs: missing or not an object";
        return std::nullopt;
    }
    CatalogIndex index;
    for (auto it = packs->begin(); it != packs->end(); ++it) {
        const std::string where = "packs." + it.key();
        std::string entryError;
        std::vector<std::string> locations;
        bool ok = !it.key().empty() && it.value().is_object();
        if (!ok) entryError = where + ": empty key or not an object";
        ok = ok && ContentJson::getStringList(it.value(), "locations", true, locations, entryError, where);
        for (size_t i = 0; ok && i < locations.size(); ++i) {
            if (!ContentPaths::isSafeRelative(locations[i])) {
                entryError = where + ".locations[" + std::to_string(i) + "]: unsafe path";
                ok = false;
            }
        }
        if (ok) {
            index.entries_[it.key()] = std::move(locations);
        } else if (warnings) {
            warnings->push_back(entryError);
        }
    }
    return index;
}

const std::vector<std::string>& CatalogIndex::locationsOf(const std::string& key) const {
    static const std::vector<std::string> none;
    auto it = entries_.find(key);
    return it == entries_.end() ? none : it->second;
}

}  // namespace vz::platform
