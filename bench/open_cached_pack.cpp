// Opening a cached pack: the catalogue's manifest check plus the hash check and decode of every
// loop and tile, on its one worker thread, and the process's peak memory with the pack loaded.
//
//   bench_open_cached_pack [CONTENT_DIR [PACK]]
//
// CONTENT_DIR is a content build (`vesmira-content build content/ --out DIR`; also read from
// VZ_BENCH_CONTENT); without PACK the pack with the most bytes is used. Without CONTENT_DIR the
// real content is built with the content tool of this build when there is one, else a large
// synthetic pack is generated (6 groups x 8 loops of 1, 2 and 4 bars at 80 BPM).
// The pack is downloaded once from a local server (not timed), then opened from the cache.
#include <SDL.h>
#include <SDL_image.h>
#include <httplib.h>
#include <malloc.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/BuildDirs.h"
#include "../tests/support/TempDir.h"
#include "platform/content/RemoteContentCatalogue.h"
#include "platform/content/Sha256.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;
using namespace vz::platform;

namespace {

// Reads in binary mode so that the size and hash in the manifest match the bytes on disk.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Kilobytes from a "Name:   123 kB" line of /proc/self/status.
double statusMB(const char* name) {
    // The name must include the colon. For "VmRSS:" and 204800 kB the number after the separator
    // is parsed and divided by 1024, giving 200. Returns -1 when no line starts with the name.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name, 0) == 0) return std::stod(line.substr(std::strlen(name) + 1)) / 1024.0;
    }
    return -1;
}

// A drum-and-bass-like loop: noise bursts and a decaying sine, so Vorbis has real work to do.
void writeLoop(const fs::path& path, double seconds, int seed) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    fs::create_directories(path.parent_path());
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    const int64_t frames = static_cast<int64_t>(seconds * 44100);
    std::vector<float> buf(static_cast<size_t>(frames) * 2);
    // Seeding from the argument makes the noise repeatable for a given seed, yet different from
    // loop to loop.
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const double beat = 0.75;  // 80 BPM
    // Seed 1 gives 53 Hz, seed 16 gives 248 Hz and seed 17 wraps back to 40 Hz.
    const double hz = 40.0 + 13.0 * (seed % 17);
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        // Time since the last beat drives both envelopes, so they restart every 0.75 s. The noise
        // fades to about a third in 33 ms, the sine in 333 ms.
        const double inBeat = std::fmod(t, beat);
        const float hit = static_cast<float>(std::exp(-inBeat * 30.0)) * noise(rng) * 0.4f;
        const float tone = static_cast<float>(std::sin(2 * M_PI * hz * t) * std::exp(-inBeat * 3.0)) * 0.4f;
        // Each part peaks at 0.4, so the sum stays within 0.8 and cannot clip. The weaker noise on
        // the right makes the two channels differ.
        buf[static_cast<size_t>(i) * 2] = hit + tone;
        buf[static_cast<size_t>(i) * 2 + 1] = 0.8f * hit + tone;
    }
    sf_writef_float(f, buf.data(), frames);
    sf_close(f);
}

// Saves a 128 x 128 opaque PNG of one colour, with rgb packed as 0xRRGGBB.
void writeTile(const fs::path& path, uint32_t rgb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, rgb >> 16, (rgb >> 8) & 255, rgb & 255, 255));
    fs::create_directories(path.parent_path());
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Writes remote/catalog.json and remote/packs/<key>/... like the content builder does.
void generatePack(const fs::path& remote, const std::string& key) {
    nlohmann::json groups = nlohmann::json::array();
    const int bars[] = {1, 2, 4};
    int n = 0;
    for (int g = 0; g < 6; ++g) {
        nlohmann::json group = {{"assetName", key + "_g" + std::to_string(g)},
                                {"groupName", "Group " + std::to_string(g)},
                                {"mark", "G" + std::to_string(g)},
                                {"color", {0.5, 0.5, 0.5, 1.0}}};
        const std::string tile = "tiles/g" + std::to_string(g) + ".png";
        // Each group is a step brighter: group 5 gets 0x90B0D0. No channel overflows into the next
        // one up to there.
        writeTile(remote / "packs" / key / tile, 0x406080u + static_cast<uint32_t>(g) * 0x101010u);
        for (int l = 0; l < 8; ++l) {
            const std::string loop = "loops/g" + std::to_string(g) + "_" + std::to_string(l) + ".ogg";
            // A bar is four beats of 0.75 s, so loops last 3, 6 or 12 s; one group adds up to 51 s
            // and the pack to 306 s. The running n gives each loop its own seed.
            writeLoop(remote / "packs" / key / loop, 3.0 * bars[l % 3], ++n);
            // Pushing to a key that does not exist yet creates the array. Both lists grow
            // together, so each clip has a sprite at the same index, here the group's one tile.
            group["audioClips"].push_back(loop);
            group["sprites"].push_back(tile);
        }
        groups.push_back(group);
    }
    const fs::path dir = remote / "packs" / key;
    // Must be written before the directory walk below, or the manifest would lack pack.json. The
    // 132300 bar samples are 3 s at 44100 Hz, matching the loops.
    writeFile(dir / "pack.json", nlohmann::json{{"format", 1},
                                                {"assetName", key},
                                                {"tempo", 80},
                                                {"barLength", 3000},
                                                {"barSamples", 132300},
                                                {"tutorialMarks", {"G0"}},
                                                {"groups", groups}}
                                     .dump(2));
    nlohmann::json files = nlohmann::json::array();
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // The manifest cannot list its own hash, so one left in the directory is skipped.
        if (!e.is_regular_file() || e.path().filename() == "manifest.json") continue;
        const std::string bytes = readFile(e.path());
        files.push_back({{"path", fs::relative(e.path(), dir).generic_string()},
                         {"size", bytes.size()},
                         {"sha256", Sha256::hex(std::string_view(bytes))}});
    }
    writeFile(dir / "manifest.json", nlohmann::json{{"format", 1}, {"key", key}, {"files", files}}.dump(2));
    // The catalogue maps the key to its manifest by a path relative to remote, the folder the
    // server mounts.
    writeFile(remote / "catalog.json",
              nlohmann::json{{"format", 1},
                             {"packs", {{key, {{"locations", {"packs/" + key + "/manifest.json"}}}}}}}
                  .dump(2));
}

// The pack of a content build with the most bytes on disk.
std::string largestPack(const fs::path& remote) {
    // Sums the file sizes under each pack folder. On a tie the first one visited stays, and the
    // result is empty when no pack holds any bytes.
    std::string best;
    uintmax_t bestBytes = 0;
    for (const auto& p : fs::directory_iterator(remote / "packs")) {
        uintmax_t bytes = 0;
        for (const auto& e : fs::recursive_directory_iterator(p.path())) {
            if (e.is_regular_file()) bytes += e.file_size();
        }
        if (bytes > bestBytes) {
            bestBytes = bytes;
            best = p.path().filename().string();
        }
    }
    return best;
}

// Blocks until the handle is done, whether it succeeded or failed, so callers check the outcome
// afterwards. The 200 us polling step is part of the timed figure.
template <typename T>
void waitDone(const ContentHandle<T>& h) {
    while (!h.isDone()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace

int main(int argc, char** argv) {
    Log::setEcho(false);
    const vz::test::TempDir tmp("bench_pack");
    const fs::path& work = tmp.path;
    fs::path content = argc > 1 ? fs::path(argv[1]) : fs::path();
    if (content.empty() && std::getenv("VZ_BENCH_CONTENT")) content = std::getenv("VZ_BENCH_CONTENT");
#if defined(VZ_BINARY_DIR) && defined(VZ_SOURCE_DIR)
    const fs::path tool = fs::path(VZ_BINARY_DIR) / "tools" / "vesmira-content";
    const fs::path recipes = fs::path(VZ_SOURCE_DIR) / "content";
    if (content.empty() && fs::exists(tool) && fs::is_directory(recipes)) {
        content = work / "content";
        std::printf("building the real content with %s\n", tool.c_str());
        const std::string cmd = "'" + tool.string() + "' build '" + recipes.string() + "' --out '" +
                                content.string() + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            std::printf("content build failed; falling back to a synthetic pack\n");
            content.clear();
        }
    }
#endif
    fs::path remote;
    std::string key;
    if (!content.empty() && fs::exists(content / "remote" / "catalog.json")) {
        remote = content / "remote";
        key = argc > 2 ? argv[2] : largestPack(remote);
        std::printf("content build %s, pack %s\n", content.c_str(), key.c_str());
    } else {
        remote = work / "remote";
        key = "synthetic_large";
        std::printf("no content build given: generating a synthetic pack (48 loops)\n");
        generatePack(remote, key);
    }

    // Download once (not timed).
    httplib::Server server;
    server.set_mount_point("/remote", remote.string());
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/remote/";
    const std::string cacheDir = (work / "cache").string();
    ContentLocation location;
    {
        RemoteContentCatalogue catalogue(base, cacheDir);
        auto lookup = catalogue.lookUpLocations(key);
        waitDone(lookup);
        if (lookup.result().empty()) {
            std::fprintf(stderr, "pack %s not found in the catalogue\n", key.c_str());
            return 1;
        }
        location = lookup.result().front();
        auto dl = catalogue.downloadDependencies(key);
        waitDone(dl);
        if (!dl.result()) {
            std::fprintf(stderr, "download failed: %s\n", dl.cause().c_str());
            return 1;
        }
    }
    server.stop();
    serving.join();

    // Open from the cache, three times; the median is the figure.
    std::vector<double> times;
    double peakMB = 0, baseMB = 0, pcmMB = 0, heldMB = 0;
    size_t loops = 0;
    double audioSeconds = 0;
    for (int run = 0; run < 3; ++run) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak-RSS count here
        baseMB = statusMB("VmRSS:");
        RemoteContentCatalogue catalogue(base, cacheDir);
        const auto t0 = std::chrono::steady_clock::now();
        auto load = catalogue.loadContent(location);
        waitDone(load);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!load.succeeded()) {
            std::fprintf(stderr, "load failed: %s\n", load.cause().c_str());
            return 1;
        }
        peakMB = statusMB("VmHWM:");
        const PackContentData& data = *load.result();
        pcmMB = static_cast<double>(data.pcmBytes()) / (1024.0 * 1024.0);
        heldMB = static_cast<double>(data.heldBytes()) / (1024.0 * 1024.0);
        loops = 0;
        audioSeconds = 0;
        for (const auto& g : data.groups) {
            for (const auto& clip : g.audioClips) {
                ++loops;
                audioSeconds += clip->lengthSeconds();
            }
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("pack %s: %zu loops, %.1f s of audio; runs %.3f / %.3f / %.3f s; RSS before load %.1f MB\n",
                key.c_str(), loops, audioSeconds, times[0], times[1], times[2], baseMB);
    std::printf("bench open-cached-pack: %.3f s\n", times[1]);
    std::printf("bench pack-peak-memory: %.1f MB (PCM %.1f MB, held in %.1f MB)\n", peakMB, pcmMB, heldMB);
    std::printf("target: under 1.5 s; memory under 1.3 x PCM + 60 = %.1f MB\n", 1.3 * pcmMB + 60.0);
    return 0;
}
