#pragma once
// The catalogue of pack descriptors the app ships (the content build's app/ folder:
// packbox.json and the covers beside it), and its genre rows. It owns the descriptors, which
// live as long as it does. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "palette/PackInfo.h"

namespace vz::so {

class PackBox {
public:
    static constexpr const char* newPacksGenreMark = "New";
    static constexpr const char* otherPacksGenreMark = "Other";

    // Every descriptor, in authored order.
    std::vector<std::unique_ptr<PackInfo>> packInfos;

    // The rows: "New", the other genres in the user's locale order, "Other" last (present even
    // when empty). Computed on the first read and kept.
    const std::vector<std::string>& genres();
    // A new list: for "New" the descriptors marked new, else those whose genre is exactly
    // `genre`; in catalogue order (PackInfo::CompareTo).
    std::vector<PackInfo*> getPackInfosByGenre(const std::string& genre) const;
    // Set when no pack at all is listed: why, as the catalogue tells the user.
    std::string problem;
    // The first descriptor with this packName, or null.
    PackInfo* findByPackName(const std::string& packName) const;

    // Reads `appDir`/packbox.json and the covers it names. A missing or malformed file gives an
    // empty catalogue; a malformed entry is left out; a missing cover gets a plain placeholder.
    // Each is logged with the reason.
    static std::unique_ptr<PackBox> load(const std::string& appDir);
    // The same from the text of packbox.json (covers are still read from `appDir`).
    static std::unique_ptr<PackBox> parse(const std::string& text, const std::string& appDir);

private:
    std::vector<std::string> _genres{newPacksGenreMark};
};

}  // namespace vz::so
