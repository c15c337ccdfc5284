#include "platform/content/PackContentLoader.h"

#include <atomic>
#include <map>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/content/PackContentDescriptor.h"
#include "platform/content/Sha256.h"
#include "platform/core/Log.h"
#include "platform/jobs/ParallelFor.h"
#include "platform/render/ImageHeader.h"

namespace vz::platform {
namespace {

// Checks the PNG header against the side and the pack's remaining image memory before decoding.
// What is wrong with a file itself came from the server.
Result<std::shared_ptr<Image>> decodeTile(const std::string& path, const std::vector<uint8_t>& bytes,
                                          int64_t& budget) {
    const auto server = Failure::Kind::Server;
    uint32_t w = 0, h = 0;
    if (!ImageHeader::pngSize(bytes.data(), bytes.size(), w, h))
        return Failure::of(server, path + " is not a PNG image");
    const uint32_t maxSide = PackContentLoader::kMaxImageSide;
    if (w == 0 || h == 0 || w > maxSide || h > maxSide)
        return Failure::of(server, path + " is " + std::to_string(w) + " x " + std::to_string(h) +
                                       " pixels, outside 1.." + std::to_string(maxSide));
    const int64_t pixelBytes = int64_t{w} * h * 4;
    if (pixelBytes > budget)
        return Failure::of(server, path + " (" + std::to_string(w) + " x " + std::to_string(h) +
                                       ") passes the pack's limit of " +
                                       std::to_string(PackContentLoader::kMaxImageBytes >> 20) +
                                       " MiB of decoded images");
    auto image = Image::decode(bytes.data(), bytes.size());
    if (!image) return Failure::of(server, path + " does not decode as an image");
    budget -= pixelBytes;
    return image;
}

}  // namespace

Result<void> PackContentLoader::readVerified(const ContentManifest::File& file,
                                             std::vector<uint8_t>& bytes) const {
    if (!cache_.readObject(file.sha256, file.size, bytes))
        return Failure::of(Failure::Kind::Storage, file.path + " is not in the cache");
    if (Sha256::hex(bytes) != file.sha256) {
        cache_.removeObject(file.sha256);
        return Failure::of(Failure::Kind::Storage, "cached " + file.path +
                                                       " is damaged (hash mismatch); removed, it will be "
                                                       "downloaded again");
    }
    return {};
}
size_t PackContentLoader::removeDamaged(const ContentManifest& manifest,
                                        const std::atomic<bool>& cancel) const {
    const auto& files = manifest.files();
    std::atomic<size_t> damaged{0};
    ParallelFor::run(
        files.size(), 0,
        [&](size_t i) {
            std::vector<uint8_t> bytes;
            const auto& f = files[i];
            if (!cache_.readObject(f.sha256, f.size, bytes) || Sha256::hex(bytes) == f.sha256) return;
            cache_.removeObject(f.sha256);
            damaged.fetch_add(1);
            Log::warning("PackContentLoader: cached " + f.path + " is damaged (hash mismatch); removed");
        },
        [&] { return cancel.load(std::memory_order_acquire); });
    return damaged.load();
}

Result<std::shared_ptr<const AudioClip>> PackContentLoader::decodeLoop(const ContentManifest::File& file,
                                                                       int32_t barSamples) const {
    const int64_t maxFrames = maxLoopFrames(barSamples);
    // What is wrong with a file itself came from the server.
    const auto server = Failure::Kind::Server;
    std::vector<uint8_t> bytes;
    if (auto read = readVerified(file, bytes); !read) return read.failure();
    bool tooLong = false;
    // Held compact: a pack holds many loops, and the mixer reads them coded.
    auto clip = AudioClip::loadFromMemory(bytes, file.path, maxFrames, &tooLong, true);
    if (tooLong)
        return Failure::of(server, file.path + " is longer than " + std::to_string(kMaxLoopBars) + " bars (" +
                                       std::to_string(maxFrames) + " frames)");
    if (!clip || clip->frames().count() == 0)
        return Failure::of(server, file.path + " does not decode as audio");
    // A loop plays whole bars: a cut one (its hash may still match a manifest made from it)
    // would leave a gap at every repeat and shift everything after it.
    if (clip->frames().count() % barSamples != 0)
        return Failure::of(server, file.path + " lasts " + std::to_string(clip->frames().count()) +
                                       " frames, not a whole number of bars of " +
                                       std::to_string(barSamples));
    return std::shared_ptr<const AudioClip>(std::move(clip));
}

Result<std::shared_ptr<PackContentData>> PackContentLoader::load(
    const ContentManifest& manifest, const std::atomic<bool>& cancel,
    const std::function<void(float)>& onProgress) const {
    auto cancelled = [&] { return cancel.load(std::memory_order_acquire); };
    // Whatever is wrong with the files themselves came from the server.
    const auto server = Failure::Kind::Server;
    for (const auto& f : manifest.files()) {
        if (cancelled()) return Failure::cancel();
        // Typically: the download failed for want of a network.
        if (!cache_.hasObject(f.sha256, f.size))
            return Failure::of(Failure::Kind::Network, f.path + " is not downloaded");
    }
    const ContentManifest::File* descFile = manifest.find("pack.json");
    if (descFile->size > kMaxDescriptorBytes)
        return Failure::of(server,
                           "pack.json is larger than " + std::to_string(kMaxDescriptorBytes) + " bytes");
    std::vector<uint8_t> bytes;
    if (auto read = readVerified(*descFile, bytes); !read) return read.failure();
    auto desc = PackContentDescriptor::parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!desc) return Failure::of(server, "pack.json is malformed: " + desc.failure().cause);
    if (std::string mismatch = desc->mismatchWith(manifest); !mismatch.empty())
        return Failure::of(server, "pack.json does not match its manifest: " + mismatch);
    if (desc->barSamples > kMaxBarSamples)
        return Failure::of(server, "pack.json: barSamples " + std::to_string(desc->barSamples) +
                                       " is more than " + std::to_string(kMaxBarSamples) +
                                       " (a bar of ten seconds)");
    int64_t pcmBudget = kMaxPcmBytes, imageBudget = kMaxImageBytes;

    size_t total = 0;
    for (const auto& g : desc->groups) total += g.audioClips.size() + g.sprites.size();
    size_t doneCount = 0;
    auto step = [&] {
        ++doneCount;
        if (onProgress && total > 0) onProgress(static_cast<float>(doneCount) / static_cast<float>(total));
    };

    auto data = std::make_shared<PackContentData>();
    data->assetName = desc->assetName;
    data->tempo = desc->tempo;
    data->barLength = desc->barLength;
    data->barSamples = desc->barSamples;
    data->tutorialMarks = desc->tutorialMarks;
    // Each distinct file is read, verified and decoded once; the first failure ends the walk.
    std::optional<Failure> failed;
    auto collect = [&](const std::vector<std::string>& paths, auto& decoded, auto& out, auto load) {
        for (const std::string& path : paths) {
            if (cancelled()) {
                failed = Failure::cancel();
                return false;
            }
            auto& item = decoded[path];
            if (!item) {
                auto loaded = load(path);
                if (!loaded) {
                    failed = loaded.failure();
                    return false;
                }
                item = std::move(loaded.value());
            }
            out.push_back(item);
            step();
        }
        return true;
    };
    // The loops are decoded first, on several threads (decoding them is most of an opening's
    // time). The walk below takes their outcomes in the pack's order, so the failure reported,
    // the budget and the progress are those of one file after another.
    std::vector<std::string> loopPaths;  // distinct, in the order of first use
    std::map<std::string, size_t> loopAt;
    for (const auto& g : desc->groups)
        for (const auto& path : g.audioClips)
            if (loopAt.emplace(path, loopPaths.size()).second) loopPaths.push_back(path);
    using Loop = Result<std::shared_ptr<const AudioClip>>;
    std::vector<std::optional<Loop>> loops(loopPaths.size());  // empty: not decoded by the threads
    std::atomic<int64_t> decodedBytes{0};
    std::atomic<bool> stop{false};
    ParallelFor::run(
        loopPaths.size(), 0,
        [&](size_t i) {
            const Loop& o = loops[i].emplace(decodeLoop(*manifest.find(loopPaths[i]), desc->barSamples));
            // After a failure, or past the budget, the walk ends at or before this loop: the
            // later ones are not needed.
            const auto n = o ? o.value()->pcmBytes() : 0;
            if (!o || decodedBytes.fetch_add(n) + n > kMaxPcmBytes) stop.store(true);
        },
        [&] { return stop.load() || cancel.load(std::memory_order_acquire); });
#if defined(__GLIBC__)
    // Each decoding thread had a heap of its own; what they freed (files read, decoder state,
    // about a megabyte each) would otherwise stay with the process for good.
    malloc_trim(0);
#endif
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    std::map<std::string, std::shared_ptr<Image>> images;
    for (const auto& g : desc->groups) {
        PackContentData::Group out;
        out.assetName = g.assetName;
        out.groupName = g.groupName;
        out.mark = g.mark;
        out.color = g.color;
        const bool ok = collect(g.audioClips, clips, out.audioClips,
                                [&](const std::string& path) -> Loop {
                                    std::optional<Loop>& o = loops[loopAt[path]];
                                    // Not reached by the threads (they stopped early): decoded here.
                                    if (!o) o.emplace(decodeLoop(*manifest.find(path), desc->barSamples));
                                    if (!*o) return o->failure();
                                    pcmBudget -= o->value()->pcmBytes();
                                    if (pcmBudget < 0)
                                        return Failure::of(server, path + " passes the pack's limit of " +
                                                                       std::to_string(kMaxPcmBytes >> 20) +
                                                                       " MiB of decoded audio");
                                    return std::move(o->value());
                                }) &&
                        collect(g.sprites, images, out.sprites,
                                [&](const std::string& path) -> Result<std::shared_ptr<Image>> {
                                    if (auto read = readVerified(*manifest.find(path), bytes); !read)
                                        return read.failure();
                                    return decodeTile(path, bytes, imageBudget);
                                });
        if (!ok) return *failed;
        data->groups.push_back(std::move(out));
    }
    return data;
}

}  // namespace vz::platform
