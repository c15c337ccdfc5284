#pragma once
// Builds a PackContentData from the cache for one complete manifest: checks that every listed
// file is there, re-hashes every file it reads (a damaged cache object is removed, so the next
// download fetches it again), validates pack.json against the manifest, decodes the loops and
// the tile images within the pack's memory bounds (the loops on several threads at once).
// Blocking: worker threads only.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/content/ContentCache.h"
#include "platform/content/ContentFailure.h"
#include "platform/content/ContentManifest.h"
#include "platform/content/PackContentData.h"
#include "platform/core/Result.h"

namespace vz::platform {

class PackContentLoader {
public:
    // Tile images larger than this on either side are refused before decoding.
    static constexpr int kMaxImageSide = 4096;
    // pack.json is parsed from memory; a bigger one is refused.
    static constexpr int64_t kMaxDescriptorBytes = 4 * 1024 * 1024;
    // A loop lasts at most this many bars of the pack's barSamples, and a little slack (an
    // eighth of a bar); decoding stops past it and the pack is refused.
    static constexpr int kMaxLoopBars = 4;
    // One bar at most this long (ten seconds): barSamples sizes what a loop may decode to.
    static constexpr int32_t kMaxBarSamples = 441000;
    // Decoded memory of one pack, summed over its distinct files, at most.
    static constexpr int64_t kMaxPcmBytes = int64_t{512} << 20;
    static constexpr int64_t kMaxImageBytes = int64_t{128} << 20;

    // The longest loop, in frames, that a pack with `barSamples` may hold.
    static int64_t maxLoopFrames(int32_t barSamples) {
        return int64_t{kMaxLoopBars} * barSamples + barSamples / 8;
    }

    explicit PackContentLoader(const ContentCache& cache) : cache_(cache) {}

    // The content, or why not. `onProgress` gets 0..1 as files are done.
    Result<std::shared_ptr<PackContentData>> load(const ContentManifest& manifest,
                                                  const std::atomic<bool>& cancel,
                                                  const std::function<void(float)>& onProgress = {}) const;

    // Checks every cached file of `manifest` against its hash in one pass and removes the
    // damaged ones (they are then missing, to be fetched again); returns how many.
    size_t removeDamaged(const ContentManifest& manifest, const std::atomic<bool>& cancel) const;

private:
    // One loop read, verified and decoded: its clip, or why not. Any thread.
    // A loop must last whole bars of `barSamples`, at most maxLoopFrames.
    Result<std::shared_ptr<const AudioClip>> decodeLoop(const ContentManifest::File& file,
                                                        int32_t barSamples) const;
    // Reads and verifies one listed file; removes it from the cache when its hash is wrong.
    Result<void> readVerified(const ContentManifest::File& file, std::vector<uint8_t>& bytes) const;

    const ContentCache& cache_;
};

}  // namespace vz::platform
