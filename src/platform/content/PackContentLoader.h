#pragma once
// Builds a PackContentData from the cache for one complete manifest: checks that every listed
// file is there, re-hashes every file it reads (a damaged cache object is removed, so the next
// download fetches it again), validates pack.json against the manifest, decodes the loops and
// the tile images. Blocking: worker threads only.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/content/ContentCache.h"
#include "platform/content/ContentManifest.h"
#include "platform/content/PackContentData.h"

namespace vz::platform {

class PackContentLoader {
public:
    // Tile images larger than this on either side are refused before decoding.
    static constexpr int kMaxImageSide = 4096;
    // pack.json is parsed from memory; a bigger one is refused.
    static constexpr int64_t kMaxDescriptorBytes = 4 * 1024 * 1024;

    explicit PackContentLoader(const ContentCache& cache) : cache_(cache) {}

    // Null and `error` on any failure. `onProgress` gets 0..1 as files are done.
    std::shared_ptr<PackContentData> load(const ContentManifest& manifest, const std::atomic<bool>& cancel,
                                          std::string& error,
                                          const std::function<void(float)>& onProgress = {}) const;

private:
    // Reads and verifies one listed file; removes it from the cache when its hash is wrong.
    bool readVerified(const ContentManifest::File& file, std::vector<uint8_t>& bytes,
                      std::string& error) const;

    const ContentCache& cache_;
};

}  // namespace vz::platform
