#pragma once
// The JSON files of a build (docs/content-format.md): pack.json and manifest.json of each pack,
// catalog.json of the server, packbox.json of the app. All come from the same recipes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "content/PackRecipe.h"

namespace vz::tools {

class CatalogWriter {
public:
    static std::string loopPath(const GroupRecipe& group, size_t index);  // "loops/drums_1.ogg"
    static std::string tilePath(const GroupRecipe& group);                // "tiles/drums.png"
    static std::string coverPath(const PackRecipe& pack);                 // "covers/<packName>.png"
    static std::string groupAssetName(const PackRecipe& pack, const GroupRecipe& group);

    static nlohmann::ordered_json packJson(const PackRecipe& pack);
    static nlohmann::ordered_json catalogJson(const std::vector<PackRecipe>& packs);
    // `downloadBytes`: by packName, what a first download of the pack transfers (see
    // downloadBytes()); a pack missing there gets no "downloadBytes".
    static nlohmann::ordered_json packBoxJson(const std::vector<PackRecipe>& packs,
                                              const std::map<std::string, std::uint64_t>& downloadBytes = {});

    // Lists every file under `packDir` (pack.json first, then by path) with its size and SHA-256
    // and writes packDir/manifest.json.
    static bool writeManifest(const std::filesystem::path& packDir, const std::string& key,
                              std::string& error);
    // What a first download of the pack transfers: the manifest's size and the sizes of the
    // different files it lists (by hash), summed; nullopt when it cannot be read.
    static std::optional<std::uint64_t> downloadBytes(const std::filesystem::path& packDir,
                                                      std::string& error);
    static bool writeJson(const std::filesystem::path& file, const nlohmann::ordered_json& json,
                          std::string& error);
    static bool writeText(const std::filesystem::path& file, const std::string& text, std::string& error);
};

}  // namespace vz::tools
