#pragma once
// Builds a small content server folder on disk the way the content builder lays it out:
// remote/catalog.json, remote/packs/<key>/{manifest.json, pack.json, loops/*.ogg, tiles/*.png}.
// Loops are real Ogg Vorbis (libsndfile), tiles real PNGs (SDL2_image).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vz::test {

class PackFixture {
public:
    explicit PackFixture(std::filesystem::path root);

    // A pack with two groups: "<key>_drums" (2 loops sharing one tile) and "<key>_bass" (1 loop).
    // `loopSeconds` per loop; writes everything and lists the key in catalog.json.
    void buildPack(const std::string& key, double loopSeconds = 2.0, int loopsPerGroup = 0);

    std::filesystem::path remote() const { return root_ / "remote"; }
    std::filesystem::path packDir(const std::string& key) const { return remote() / "packs" / key; }
    std::string manifestLocation(const std::string& key) const { return "packs/" + key + "/manifest.json"; }

    // Writes a file of a pack and refreshes the manifest (so the pack is consistent as served).
    void putFile(const std::string& key, const std::string& rel, const std::string& bytes);
    void removeFile(const std::string& key, const std::string& rel);
    std::string packJson(const std::string& key) const;  // the default pack.json of buildPack
    // Lists every file of the pack folder but the manifest, with its size and SHA-256.
    void writeManifest(const std::string& key);
    void writeCatalog();

    // Number of loop files, all files (manifest excluded) and their bytes.
    int64_t packBytes(const std::string& key) const;
    static std::string readFile(const std::filesystem::path& p);
    static void writeFile(const std::filesystem::path& p, const std::string& bytes);
    static std::string oggLoop(double seconds, double hz);
    static std::string pngTile(int w, int h, uint32_t rgba);

private:
    std::filesystem::path root_;
    std::vector<std::string> keys_;
    std::vector<int> loopsPerGroup_;
};

}  // namespace vz::test
