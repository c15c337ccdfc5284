#include "platform/content/PackContentLoader.h"

#include <atomic>
#include <map>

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
std::shared_ptr<Image> decodeTile(const std::string& path, const std::vector<uint8_t>& bytes, int64_t& budget,
                                  std::string& error) {
    uint32_t w = 0, h = 0;
    if (!ImageHeader::pngSize(bytes.data(), bytes.size(), w, h)) {
        error = path + " is not a PNG image";
        return nullptr;
    }
    const uint32_t maxSide = PackContentLoader::kMaxImageSide;
    if (w == 0 || h == 0 || w > maxSide || h > maxSide) {
        error = path + " is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, outside 1.." +
                std::to_string(maxSide);
        return nullptr;
    }
    const int64_t pixelBytes = int64_t{w} * h * 4;
    if (pixelBytes > budget) {
        error = path + " (" + std::to_string(w) + " x " + std::to_string(h) +
                ") passes the pack's limit of " + std::to_string(PackContentLoader::kMaxImageBytes >> 20) +
                " MiB of decoded images";
        return nullptr;
    }
    auto image = Image::decode(bytes.data(), bytes.size());
    if (!image) {
        error = path + " does not decode as an image";
        return nullptr;
    }
    budget -= pixelBytes;
    return image;
}

}  // namespace

bool PackContentLoader::readVerified(const ContentManifest::File& file, std::vector<uint8_t>& bytes,
                                     std::string& error, ContentFailure& failure) const {
    if (!cache_.readObject(file.sha256, file.size, bytes)) {
        error = file.path + " is not in the cache";
        failure = ContentFailure::Storage;
        return false;
    }
    if (Sha256::hex(bytes) != file.sha256) {
        cache_.removeObject(file.sha256);
        error = "cached " + file.path + " is damaged (hash mismatch); removed, it will be downloaded again";
        failure = ContentFailure::Storage;
        return false;
    }
    return true;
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

PackContentLoader::LoopOutcome PackContentLoader::decodeLoop(const ContentManifest::File& file,
                                                             int32_t barSamples) const {
    const int64_t maxFrames = maxLoopFrames(barSamples);
    LoopOutcome o;
    o.done = true;
    o.failure = ContentFailure::Server;  // what is wrong with a file itself came from the server
    std::vector<uint8_t> bytes;
    if (!readVerified(file, bytes, o.error, o.failure)) return o;
    bool tooLong = false;
    auto clip = AudioClip::loadFromMemory(bytes, file.path, maxFrames, &tooLong);
    if (tooLong) {
        o.error = file.path + " is longer than " + std::to_string(kMaxLoopBars) + " bars (" +
                  std::to_string(maxFrames) + " frames)";
    } else if (!clip || clip->frames().count() == 0) {
        o.error = file.path + " does not decode as audio";
    } else if (clip->frames().count() % barSamples != 0) {
        // A loop plays whole bars: a cut one (its hash may still match a manifest made from it)
        // would leave a gap at every repeat and shift everything after it.
        o.error = file.path + " lasts " + std::to_string(clip->frames().count()) +
                  " frames, not a whole number of bars of " + std::to_string(barSamples);
    } else {
        o.clip = std::move(clip);
    }
    return o;
}

std::shared_ptr<PackContentData> PackContentLoader::load(const ContentManifest& manifest,
                                                         const std::atomic<bool>& cancel, std::string& error,
                                                         ContentFailure& failure,
                                                         const std::function<void(float)>& onProgress) const {
    auto cancelled = [&] {
        if (!cancel.load(std::memory_order_acquire)) return false;
        error = "cancelled";
        failure = ContentFailure::Cancelled;
        return true;
    };
    // Whatever is wrong with the files themselves came from the server.
    failure = ContentFailure::Server;
    for (const auto& f : manifest.files()) {
        if (cancelled()) return nullptr;
        if (!cache_.hasObject(f.sha256, f.size)) {
            error = f.path + " is not downloaded";
            failure = ContentFailure::Network;  // typically: the download failed for want of a network
            return nullptr;
        }
    }
    const ContentManifest::File* descFile = manifest.find("pack.json");
    if (descFile->size > kMaxDescriptorBytes) {
        error = "pack.json is larger than " + std::to_string(kMaxDescriptorBytes) + " bytes";
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!readVerified(*descFile, bytes, error, failure)) return nullptr;
    std::string parseError;
    auto desc = PackContentDescriptor::parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), parseError);
    if (!desc) {
        error = "pack.json is malformed: " + parseError;
        return nullptr;
    }
    if (std::string mismatch = desc->mismatchWith(manifest); !mismatch.empty()) {
        error = "pack.json does not match its manifest: " + mismatch;
        return nullptr;
    }
    if (desc->barSamples > kMaxBarSamples) {
        error = "pack.json: barSamples " + std::to_string(desc->barSamples) + " is more than " +
                std::to_string(kMaxBarSamples) + " (a bar of ten seconds)";
        return nullptr;
    }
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
    // Each distinct file is read, verified and decoded once; false and `error` on a failure.
    auto collect = [&](const std::vector<std::string>& paths, auto& decoded, auto& out, auto load) {
        for (const std::string& path : paths) {
            if (cancelled()) return false;
            auto& item = decoded[path];
            if (!item) {
                item = load(path);
                if (!item) return false;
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
    std::vector<LoopOutcome> loops(loopPaths.size());
    std::atomic<int64_t> decodedBytes{0};
    std::atomic<bool> stop{false};
    ParallelFor::run(
        loopPaths.size(), 0,
        [&](size_t i) {
            LoopOutcome& o = loops[i];
            o = decodeLoop(*manifest.find(loopPaths[i]), desc->barSamples);
            // After a failure, or past the budget, the walk ends at or before this loop: the
            // later ones are not needed.
            const auto n = o.clip ? static_cast<int64_t>(o.clip->samples().size_bytes()) : 0;
            if (!o.clip || decodedBytes.fetch_add(n) + n > kMaxPcmBytes) stop.store(true);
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
        const bool ok =
            collect(g.audioClips, clips, out.audioClips,
                    [&](const std::string& path) -> std::shared_ptr<const AudioClip> {
                        LoopOutcome& o = loops[loopAt[path]];
                        // Not reached by the threads (they stopped early): decoded here.
                        if (!o.done) o = decodeLoop(*manifest.find(path), desc->barSamples);
                        if (!o.clip) {
                            error = o.error;
                            failure = o.failure;
                            return nullptr;
                        }
                        pcmBudget -= static_cast<int64_t>(o.clip->samples().size_bytes());
                        if (pcmBudget < 0) {
                            error = path + " passes the pack's limit of " +
                                    std::to_string(kMaxPcmBytes >> 20) + " MiB of decoded audio";
                            return nullptr;
                        }
                        return std::move(o.clip);
                    }) &&
            collect(g.sprites, images, out.sprites, [&](const std::string& path) -> std::shared_ptr<Image> {
                if (!readVerified(*manifest.find(path), bytes, error, failure)) return nullptr;
                return decodeTile(path, bytes, imageBudget, error);
            });
        if (!ok) return nullptr;
        data->groups.push_back(std::move(out));
    }
    failure = ContentFailure::None;
    return data;
}

}  // namespace vz::platform
