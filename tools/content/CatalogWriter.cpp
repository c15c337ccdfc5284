#include "content/CatalogWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "platform/content/Sha256.h"

namespace vz::tools {

namespace fs = std::filesystem;

namespace {
// Keeps float noise out of the JSON: 0.2f widened to double would print as 0.20000000298, but
// rounding to three decimals in double gives 0.2.
double rounded(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }
}  // namespace

std::string CatalogWriter::loopPath(const GroupRecipe& group, size_t index) {
    // Indexes count from zero and file names from one, so index 0 gives _1.
    return "loops/" + group.key + "_" + std::to_string(index + 1) + ".ogg";
}

std::string CatalogWriter::tilePath(const GroupRecipe& group) { return "tiles/" + group.key + ".png"; }

std::string CatalogWriter::coverPath(const PackRecipe& pack) { return "covers/" + pack.packName + ".png"; }

std::string CatalogWriter::groupAssetName(const PackRecipe& pack, const GroupRecipe& group) {
    return pack.packName + "_" + group.key;
}

nlohmann::ordered_json CatalogWriter::packJson(const PackRecipe& pack) {
    nlohmann::ordered_json j;
    j["format"] = 1;
    j["assetName"] = pack.packName;
    j["tempo"] = pack.tempo;
    j["barLength"] = pack.barLengthMs();
    j["barSamples"] = pack.barFrames();
    j["tutorialMarks"] = pack.tutorialMarks;
    auto groups = nlohmann::ordered_json::array();
    for (const GroupRecipe& g : pack.groups) {
        nlohmann::ordered_json gj;
        gj["assetName"] = groupAssetName(pack, g);
        gj["groupName"] = g.name;
        gj["mark"] = g.mark;
        gj["color"] = {rounded(g.color[0]), rounded(g.color[1]), rounded(g.color[2]), rounded(g.color[3])};
        auto clips = nlohmann::ordered_json::array();
        auto sprites = nlohmann::ordered_json::array();
        // Both arrays get one entry per loop, so position i means the same loop in each; the
        // sprite entries of a group all repeat its single tile.
        for (size_t i = 0; i < g.loops.size(); ++i) {
            clips.push_back(loopPath(g, i));
            sprites.push_back(tilePath(g));
        }
        gj["audioClips"] = clips;
        gj["sprites"] = sprites;
        groups.push_back(gj);
    }
    j["groups"] = groups;
    return j;
}

nlohmann::ordered_json CatalogWriter::catalogJson(const std::vector<PackRecipe>& packs) {
    nlohmann::ordered_json j;
    j["format"] = 1;
    // Starts as an explicit object so that an empty pack list is written as {} and not as null.
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    for (const PackRecipe& p : packs) {
        entries[p.packName] = {{"locations", {"packs/" + p.packName + "/manifest.json"}}};
    }
    j["packs"] = entries;
    return j;
}

nlohmann::ordered_json CatalogWriter::packBoxJson(const std::vector<PackRecipe>& packs,
                                                  const std::map<std::string, std::uint64_t>& downloadBytes) {
    nlohmann::ordered_json j;
    j["format"] = 1;
    auto list = nlohmann::ordered_json::array();
    for (const PackRecipe& p : packs) {
        nlohmann::ordered_json e;
        e["assetName"] = "PI_" + p.packName;
        e["packName"] = p.packName;
        e["title"] = p.title;
        e["genre"] = p.genre;
        e["isNew"] = p.isNew;
        e["isHit"] = p.isHit;
        e["hasTutorial"] = p.hasTutorial;
        e["availableViaUpdate"] = p.availableViaUpdate;
        e["availableSince"] = p.availableSince;
        e["tempo"] = p.tempo;
        e["key"] = p.key;
        if (auto it = downloadBytes.find(p.packName); it != downloadBytes.end())
            e["downloadBytes"] = it->second;
        e["cover"] = coverPath(p);
        auto names = nlohmann::ordered_json::array();
        auto counts = nlohmann::ordered_json::array();
        for (const GroupRecipe& g : p.groups) {
            names.push_back(groupAssetName(p, g));
            counts.push_back(static_cast<int>(g.loops.size()));
        }
        e["groupNames"] = names;
        e["patternsCountInGroup"] = counts;
        list.push_back(e);
    }
    j["packs"] = list;
    return j;
}

bool CatalogWriter::writeManifest(const fs::path& packDir, const std::string& key, std::string& error) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(packDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string rel = fs::relative(it->path(), packDir).generic_string();
        // The manifest cannot hold its own hash, so one left from an earlier call is passed over.
        if (rel != "manifest.json") files.push_back(rel);
    }
    if (ec) {
        error = "listing " + packDir.string() + ": " + ec.message();
        return false;
    }
    // Directory listings come in no fixed order; sorting makes the same files give the same
    // manifest. The first test is true when exactly one side is pack.json, and puts that side in
    // front.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        if ((a == "pack.json") != (b == "pack.json")) return a == "pack.json";
        return a < b;
    });
    nlohmann::ordered_json j;
    j["format"] = 1;
    j["key"] = key;
    auto list = nlohmann::ordered_json::array();
    for (const std::string& rel : files) {
        const auto digest = platform::Sha256::fileHex(packDir / rel);
        const auto size = fs::file_size(packDir / rel, ec);
        if (!digest || ec) {
            error = "reading " + (packDir / rel).string();
            return false;
        }
        list.push_back({{"path", rel}, {"size", size}, {"sha256", *digest}});
    }
    j["files"] = list;
    return writeJson(packDir / "manifest.json", j, error);
}

std::optional<std::uint64_t> CatalogWriter::downloadBytes(const fs::path& packDir, std::string& error) {
    const fs::path file = packDir / "manifest.json";
    std::error_code ec;
    std::uint64_t total = fs::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (ec || j.is_discarded() || !j.contains("files") || !j["files"].is_array()) {
        error = "reading " + file.string();
        return std::nullopt;
    }
    std::set<std::string> seen;  // files of the same content come down once
    for (const auto& f : j["files"]) {
        if (!f.contains("size") || !f["size"].is_number_unsigned() || !f.contains("sha256") ||
            !f["sha256"].is_string()) {
            error = "reading " + file.string() + ": a file without its size or hash";
            return std::nullopt;
        }
        if (seen.insert(f["sha256"].get<std::string>()).second) total += f["size"].get<std::uint64_t>();
    }
    return total;
}

bool CatalogWriter::writeJson(const fs::path& file, const nlohmann::ordered_json& json, std::string& error) {
    return writeText(file, json.dump(2) + "\n", error);
}

bool CatalogWriter::writeText(const fs::path& file, const std::string& text, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a write that fails only then, as on a full
    // disk, is still noticed.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace vz::tools
