/*
 * Builds a content server's folder on disk with real audio, images, descriptors, manifests and a
 * catalogue. Building a pack writes its media first, then pack.json, then the manifest that hashes
 * what is on disk, and last the catalogue of the keys built so far. Replacing or removing a file
 * renews the manifest, so a test can change content and still have sizes and digests that match.
 * The keys and their loop counts sit in two parallel lists that must grow together.
 */
#include "PackFixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/content/Sha256.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vz::test {

PackFixture::PackFixture(fs::path root) : root_(std::move(root)) { fs::create_directories(remote()); }

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// just like an empty file.
std::string PackFixture::readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void PackFixture::writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so a read right after it sees the
    // whole file.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Encodes through a scratch file and returns its bytes, so the caller chooses where the loop goes.
std::string PackFixture::oggLoop(double seconds, double hz) {
    const TempDir scratch("fixture");
    const fs::path tmp = scratch.path / "loop.ogg";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error(std::string("sf_open: ") + sf_strerror(nullptr));
    // Half a second gives 22050 frames, which is 44100 floats, as left and right alternate in the
    // buffer.
    const int64_t frames = static_cast<int64_t>(seconds * 44100);
    std::vector<float> buf(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        const float v =
            0.4f * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 44100.0));
        buf[static_cast<size_t>(i) * 2] = v;
        // The right channel is the left one inverted, so the two differ.
        buf[static_cast<size_t>(i) * 2 + 1] = -v;
    }
    // In blocks: libvorbis takes a whole write on its stack, and minutes of audio overflow it.
    constexpr int64_t kBlock = 4096;
    // `at` counts frames, hence the doubled offset into the samples. For 22050 frames there are
    // five full blocks and a last one of 1570.
    for (int64_t at = 0; at < frames; at += kBlock)
        sf_writef_float(f, buf.data() + at * 2, std::min(kBlock, frames - at));
    // Closing writes out the end of the file, so it must come before the read.
    sf_close(f);
    return readFile(tmp);
}

// `rgba` holds red in its top byte and alpha in its lowest: 0xff8040ff is red 255, green 128, blue
// 64, alpha 255.
std::string PackFixture::pngTile(int w, int h, uint32_t rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr,
                 SDL_MapRGBA(s->format, rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255));
    const TempDir scratch("fixture");
    const fs::path tmp = scratch.path / "tile.png";
    IMG_SavePNG(s, tmp.c_str());
    SDL_FreeSurface(s);
    return readFile(tmp);
}

std::string PackFixture::packJson(const std::string& key) const {
    int perGroup = 2;
    // Has no break, so the latest build of a key wins: built with 2 loops and then with 8, it
    // describes 8. A key never built gets 2.
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) perGroup = loopsPerGroup_[i];
    }
    nlohmann::json drums = {{"assetName", key + "_drums"},
                            {"groupName", "Drums"},
                            {"mark", "DR"},
                            {"color", {0.95, 0.45, 0.35, 1.0}}};
    nlohmann::json bass = {{"assetName", key + "_bass"},
                           {"groupName", "Bass Line"},
                           {"mark", "BS"},
                           {"color", {0.2, 0.5, 0.9, 1.0}}};
    // The first push_back turns the missing member into an array. Each clip gets a sprite with it,
    // which keeps the two lists equally long.
    for (int i = 1; i <= perGroup; ++i) {
        drums["audioClips"].push_back("loops/drums_" + std::to_string(i) + ".ogg");
        drums["sprites"].push_back("tiles/drums.png");
    }
    // One loop fewer than the drums but at least one: 8 gives 7, and 1 gives 1. buildPack must use
    // the same rule, or the descriptor would name files that do not exist.
    for (int i = 1; i <= std::max(1, perGroup - 1); ++i) {
        bass["audioClips"].push_back("loops/bass_" + std::to_string(i) + ".ogg");
        bass["sprites"].push_back("tiles/bass.png");
    }
    // 88200 samples at 44100 Hz last the 2000 ms given as the bar length.
    nlohmann::json doc = {{"format", 1},
                          {"assetName", key},
                          {"tempo", 120},
                          {"barLength", 2000},
                          {"barSamples", 88200},
                          {"tutorialMarks", {"DR", "BS"}},
                          {"groups", {drums, bass}}};
    return doc.dump(2);
}

// A count of zero or less means 2. Building a key again overwrites files of the same name but
// deletes none, so extra loops from a larger build stay and are listed in the manifest.
void PackFixture::buildPack(const std::string& key, double loopSeconds, int loopsPerGroup) {
    const int perGroup = loopsPerGroup > 0 ? loopsPerGroup : 2;
    // Recorded before packJson() and writeCatalog() run, since both read these lists.
    keys_.push_back(key);
    loopsPerGroup_.push_back(perGroup);
    const fs::path dir = packDir(key);
    for (int i = 1; i <= perGroup; ++i) {
        // Each loop has its own pitch (220, 440 and so on; the bass has 56, 111), so the files
        // differ in content and not just in name.
        writeFile(dir / "loops" / ("drums_" + std::to_string(i) + ".ogg"), oggLoop(loopSeconds, 220.0 * i));
    }
    for (int i = 1; i <= std::max(1, perGroup - 1); ++i) {
        writeFile(dir / "loops" / ("bass_" + std::to_string(i) + ".ogg"), oggLoop(loopSeconds, 55.0 * i + 1));
    }
    writeFile(dir / "tiles" / "drums.png", pngTile(48, 32, 0xff8040ff));
    writeFile(dir / "tiles" / "bass.png", pngTile(48, 32, 0x3060e0ff));
    writeFile(dir / "pack.json", packJson(key));
    // Has to follow all the other writes to the pack's folder, because it lists and hashes what it
    // finds there.
    writeManifest(key);
    writeCatalog();
}

// pack.json is left alone: a file under a new name is downloaded with the pack, but the descriptor
// names it only if the caller replaces pack.json too.
void PackFixture::putFile(const std::string& key, const std::string& rel, const std::string& bytes) {
    writeFile(packDir(key) / rel, bytes);
    writeManifest(key);
}

void PackFixture::removeFile(const std::string& key, const std::string& rel) {
    fs::remove(packDir(key) / rel);
    // The manifest no longer lists the file, while pack.json may still name it.
    writeManifest(key);
}

void PackFixture::writeManifest(const std::string& key) {
    const fs::path dir = packDir(key);
    nlohmann::json files = nlohmann::json::array();
    std::vector<fs::path> paths;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // The manifest leaves itself out, as it cannot contain its own digest.
        if (e.is_regular_file() && e.path().filename() != "manifest.json") paths.push_back(e.path());
    }
    // The order of a directory walk is unspecified; sorting gives the same manifest for the same
    // files.
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        const std::string bytes = readFile(p);
        // Paths are relative to the pack's folder and use forward slashes on each platform, as the
        // manifest parser requires.
        files.push_back({{"path", fs::relative(p, dir).generic_string()},
                         {"size", bytes.size()},
                         {"sha256", vz::platform::Sha256::hex(std::string_view(bytes))}});
    }
    nlohmann::json doc = {{"format", 1}, {"key", key}, {"files", files}};
    writeFile(dir / "manifest.json", doc.dump(2));
}

void PackFixture::writeCatalog() {
    nlohmann::json packs = nlohmann::json::object();
    // A key built twice is in the list twice, but it sets the same entry again and appears once.
    for (const auto& k : keys_) packs[k] = {{"locations", {manifestLocation(k)}}};
    writeFile(remote() / "catalog.json", nlohmann::json{{"format", 1}, {"packs", packs}}.dump(2));
}

int64_t PackFixture::packBytes(const std::string& key) const {
    int64_t sum = 0;
    for (const auto& e : fs::recursive_directory_iterator(packDir(key))) {
        // Skips the same file as writeManifest(), so the sum equals the sizes listed in an
        // up-to-date manifest.
        if (e.is_regular_file() && e.path().filename() != "manifest.json")
            sum += static_cast<int64_t>(e.file_size());
    }
    return sum;
}

}  // namespace vz::test
