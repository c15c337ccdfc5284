#include "platform/content/CatalogIndex.h"

#include <algorithm>
#include <set>

#include "platform/content/ContentJson.h"
#include "platform/content/ContentPaths.h"

namespace vz::platform {

Result<CatalogIndex> CatalogIndex::parse(std::string_view text, std::vector<std::string>* warnings) {
    std::string error;
    auto doc = ContentJson::parseDocument(text, 1, error);
    if (!doc) return Failure::of(error);
    auto packs = doc->find("packs");
    if (packs == doc->end() || !packs->is_object()) {
        error = "packs: missing or not an object";
        return Failure::of(error);
    }
    CatalogIndex index;
    for (auto it = packs->begin(); it != packs->end(); ++it) {
        if (index.entries_.size() == kMaxKeys) {
            if (warnings)
                warnings->push_back("more than " + std::to_string(kMaxKeys) + " keys; the rest are left out");
            break;
        }
        const std::string where = "packs." + it.key();
        std::string entryError;
        std::vector<std::string> listed, locations;
        bool ok = !it.key().empty() && it.value().is_object();
        if (!ok) entryError = where + ": empty key or not an object";
        ok = ok && ContentJson::getStringList(it.value(), "locations", true, listed, entryError, where);
        std::set<std::string_view> seen;
        for (size_t i = 0; ok && i < listed.size(); ++i) {
            if (!ContentPaths::isSafeRelative(listed[i])) {
                entryError = where + ".locations[" + std::to_string(i) + "]: unsafe path";
                ok = false;
            } else if (seen.insert(listed[i]).second && seen.size() > kMaxLocationsPerKey) {
                entryError = where + ".locations: more than " + std::to_string(kMaxLocationsPerKey) +
                             " distinct manifests";
                ok = false;
            }
        }
        if (ok) {
            seen.clear();
            for (std::string& loc : listed)
                if (std::find(locations.begin(), locations.end(), loc) == locations.end())
                    locations.push_back(std::move(loc));
            index.entries_[it.key()] = std::move(locations);
        } else if (warnings) {
            warnings->push_back(entryError);
        }
    }
    return index;
}

const std::vector<std::string>& CatalogIndex::locationsOf(const std::string& key) const {
    // Static, so the reference returned for an unknown key stays valid after the call.
    static const std::vector<std::string> none;
    auto it = entries_.find(key);
    return it == entries_.end() ? none : it->second;
}

}  // namespace vz::platform
