#pragma once
// One row of the catalogue: its name and its packs in display order.
#include <string>
#include <vector>

namespace vz::so {
class PackInfo;
}

namespace vz {

struct GenreData {
    std::string genre;
    std::vector<so::PackInfo*> packInfos;
    // What an empty row says instead of its usual hint (why the catalogue has no packs at all).
    std::string emptyText;
};

}  // namespace vz
