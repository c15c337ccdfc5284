#include "packs/PackBox.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "palette/CultureCompare.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentPaths.h"
#include "platform/content/PackContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace vz::so {

using platform::ContentJson;
using platform::Log;

namespace {

constexpr const char* kFile = "packbox.json";
// packbox.json is read into memory: refuse anything far larger than a catalogue.
constexpr std::streamoff kMaxBytes = 4 * 1024 * 1024;
// A cover file larger than this is not read.
constexpr size_t kMaxCoverFileBytes = 16 * 1024 * 1024;

// An absent member counts as success and leaves `out` untouched, so the caller's default stands.
// Only a member of another type fails, with its place named in `error`.
bool getBool(const ContentJson::Json& obj, const char* name, bool& out, std::string& error,
             const std::string& where) {
    auto it = obj.find(name);
    if (it == obj.end()) return true;  // optional, false by default
    if (!it->is_boolean()) {
        error = ContentJson::member(where, name) + ": not true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

// Unlike in getBool, the member is required. Values are appended, so `out` must arrive empty for
// its size to match groupNames later; after a failure it may hold the counts read so far.
bool getCounts(const ContentJson::Json& obj, std::vector<int>& out, std::string& error,
               const std::string& where) {
    auto it = obj.find("patternsCountInGroup");
    if (it == obj.end() || !it->is_array()) {
        error = ContentJson::member(where, "patternsCountInGroup") + ": missing or not a list";
        return false;
    }
    for (const auto& v : *it) {
        // The type test comes first, so text or 2.5 is refused before it is read as a number. The
        // range is checked in 64 bits, which keeps the later cast to int exact: 0 and 100000 pass,
        // -1 and 100001 do not.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 100000) {
            error = ContentJson::member(where, "patternsCountInGroup") + ": not a list of counts";
            return false;
        }
        out.push_back(static_cast<int>(v.get<int64_t>()));
    }
    return true;
}

// The card's facts: optional, and one that is not usable is left out (the pack still opens).
void readCardFacts(const ContentJson::Json& e, const std::string& where, PackInfo& p) {
    auto number = [&](const char* name, int64_t most) -> int64_t {
        auto it = e.find(name);
        if (it == e.end()) return 0;
        if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > most) {
            Log::warning("pack catalogue: " + ContentJson::member(where, name) +
                         " is not a number from 1 to " + std::to_string(most) +
                         "; the card does not show it");
            return 0;
        }
        return it->get<int64_t>();
    };
    p.tempo = static_cast<int>(number("tempo", 999));
    p.downloadBytes = number("downloadBytes", int64_t{1} << 40);
    std::string error;
    if (!ContentJson::getString(e, "key", false, p.key, error, where) || p.key.size() > 40) {
        Log::warning("pack catalogue: " + ContentJson::member(where, "key") +
                     " is not a short text; the "
                     "card does not show it");
        p.key.clear();
    }
}

platform::ImagePtr placeholderCover() { return platform::Image::solid(8, 8, 0x3a3d4cff); }

// One descriptor from one entry; false and `error` when the entry is unusable.
bool readEntry(const ContentJson::Json& e, const std::string& where, const std::string& appDir, PackInfo& p,
               std::string& error) {
    if (!e.is_object()) {
        error = where + ": not an object";
        return false;
    }
    std::string cover;
    if (!ContentJson::getString(e, "packName", true, p.packName, error, where) ||
        !ContentJson::getString(e, "assetName", false, p.assetName, error, where) ||
        !ContentJson::getString(e, "title", false, p.title, error, where) ||
        !ContentJson::getString(e, "genre", false, p.genre, error, where) ||
        !ContentJson::getString(e, "availableSince", false, p.availableSince, error, where) ||
        !ContentJson::getString(e, "cover", false, cover, error, where) ||
        !getBool(e, "isNew", p.isNew, error, where) || !getBool(e, "isHit", p.isHit, error, where) ||
        !getBool(e, "hasTutorial", p.hasTutorial, error, where) ||
        !getBool(e, "availableViaUpdate", p.availableViaUpdate, error, where) ||
        !ContentJson::getStringList(e, "groupNames", true, p.groupNames, error, where) ||
        !getCounts(e, p.patternsCountInGroup, error, where))
        return false;
    if (p.packName.empty()) {
        error = where + ".packName: empty";
        return false;
    }
    if (p.groupNames.size() != p.patternsCountInGroup.size()) {
        error = where + ": " + std::to_string(p.groupNames.size()) + " groupNames but " +
                std::to_string(p.patternsCountInGroup.size()) + " counts";
        return false;
    }
    if (std::any_of(p.groupNames.begin(), p.groupNames.end(),
                    [](const std::string& g) { return g.empty(); })) {
        error = where + ".groupNames: an empty name";
        return false;
    }
    readCardFacts(e, where, p);
    if (p.assetName.empty()) p.assetName = p.packName;
    if (p.title.empty()) p.title = p.packName;
    if (p.genre.empty()) p.genre = PackBox::otherPacksGenreMark;  // the catch-all row
    // The cover path is only ever taken inside the app folder.
    // A cover is bounded as a pack's tiles are: a small file must not decode to gigabytes.
    std::string coverError = "not in the app folder";
    if (!cover.empty() && platform::ContentPaths::isSafeRelative(cover))
        p.coverSprite = platform::Image::loadWithin(platform::Paths::join(appDir, cover),
                                                    platform::PackContentLoader::kMaxImageSide,
                                                    kMaxCoverFileBytes, coverError);
    if (!p.coverSprite) {
        Log::warning("packbox.json: " + p.packName + " has no usable cover (\"" + cover +
                     "\": " + coverError + "); a plain one is shown");
        p.coverSprite = placeholderCover();
    }
    return true;
}

}  // namespace

std::unique_ptr<PackBox> PackBox::load(const std::string& appDir) {
    const std::string path = platform::Paths::join(appDir, kFile);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("pack catalogue: " + path +
                   " cannot be read; no packs are listed (build the content, or pass --packs DIR)");
        auto box = std::make_unique<PackBox>();
        std::error_code ec;
        box->problem = std::filesystem::is_directory(appDir, ec)
                           ? "No sound packs: " + path + " is missing."
                           : "No sound packs: the folder " + appDir + " does not exist.";
        return box;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > kMaxBytes) {
        Log::error("pack catalogue: " + path + " is too large (" + std::to_string(size) +
                   " bytes); no packs are listed");
        auto box = std::make_unique<PackBox>();
        box->problem = "No sound packs: " + path + " is too large to be a pack list.";
        return box;
    }
    in.seekg(0);
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), appDir);
}

std::unique_ptr<PackBox> PackBox::parse(const std::string& text, const std::string& appDir) {
    auto box = std::make_unique<PackBox>();
    std::string error;
    auto doc = ContentJson::parseDocument(text, 1, error);
    std::vector<const ContentJson::Json*> entries;
    if (!doc || !ContentJson::getObjectList(*doc, "packs", entries, error)) {
        Log::error("pack catalogue: packbox.json in " + appDir + " is malformed (" + error +
                   "); no packs are listed");
        box->problem = "No sound packs: " + platform::Paths::join(appDir, kFile) + " is not a pack list (" +
                       error + ").";
        return box;
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
        auto info = std::make_unique<PackInfo>();
        error.clear();
        const std::string where = "packs[" + std::to_string(i) + "]";
        if (!readEntry(*entries[i], where, appDir, *info, error)) {
            Log::error("pack catalogue: entry left out: " + error);
            continue;
        }
        if (!seen.insert(info->packName).second) {
            Log::error("pack catalogue: entry left out: " + where + ": packName " + info->packName +
                       " is listed twice");
            continue;
        }
        box->packInfos.push_back(std::move(info));
    }
    Log::info("pack catalogue: " + std::to_string(box->packInfos.size()) + " packs from " + appDir);
    if (box->packInfos.empty())
        box->problem =
            "No sound packs: " + platform::Paths::join(appDir, kFile) + " lists none that can be used.";
    return box;
}

const std::vector<std::string>& PackBox::genres() {
    // Size 1 means that only the initial "New" is there. The computation adds at least "Other", so
    // from then on the size is 2 or more and the stored list is returned, even if packInfos has
    // changed.
    if (_genres.size() != 1) return _genres;
    std::vector<std::string> names;
    for (const auto& p : packInfos) {
        // Left out here and added after the sort, so it stays last: packs of Trap, Other and House
        // give New, House, Trap, Other.
        if (p->genre == otherPacksGenreMark) continue;
        if (std::find(names.begin(), names.end(), p->genre) == names.end()) names.push_back(p->genre);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CultureCompare::compare(a, b) < 0; });
    names.push_back(otherPacksGenreMark);
    _genres.insert(_genres.end(), names.begin(), names.end());
    return _genres;
}

std::vector<PackInfo*> PackBox::getPackInfosByGenre(const std::string& genre) const {
    std::vector<PackInfo*> out;
    const bool isNewRow = genre == newPacksGenreMark;
    for (const auto& p : packInfos) {
        // The "New" row looks at the flag alone, so a new pack appears there and again in the row
        // of its own genre.
        if (isNewRow ? p->isNew : p->genre == genre) out.push_back(p.get());
    }
    // Stable, so packs that CompareTo ranks equal keep their authored order.
    std::stable_sort(out.begin(), out.end(),
                     [](const PackInfo* a, const PackInfo* b) { return a->CompareTo(*b) < 0; });
    return out;
}

PackInfo* PackBox::findByPackName(const std::string& packName) const {
    for (const auto& p : packInfos)
        if (p->packName == packName) return p.get();
    return nullptr;
}

}  // namespace vz::so
