#pragma once
// Fetches manifest-listed files into the cache: each goes to a temp file while it is hashed,
// and is renamed under its hash only when its size and SHA-256 match the manifest. Anything
// else (cut connection, HTTP error, too many bytes, wrong hash) deletes the temp file, so the
// file simply stays "not downloaded". Blocking: worker threads only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/content/ContentCache.h"
#include "platform/content/ContentFailure.h"
#include "platform/content/ContentManifest.h"
#include "platform/core/Result.h"
#include "platform/net/HttpSession.h"

namespace vz::platform {

class ContentDownloader {
public:
    struct Item {
        std::string url;
        ContentManifest::File file;
    };
    // Total bytes received so far for the current batch (verified or in flight).
    using ProgressFn = std::function<void(int64_t bytes)>;

    ContentDownloader(const ContentCache& cache, HttpSession& session) : cache_(cache), session_(session) {}

    // Downloads every item not already cached, in order; stops at the first failure and says
    // why. What verified before the failure stays in the cache.
    Result<void> downloadAll(const std::vector<Item>& items, const ProgressFn& onProgress,
                             const std::atomic<bool>& cancel);
    Result<void> downloadOne(const Item& item, const std::function<void(int64_t)>& onBytes,
                             const std::atomic<bool>& cancel);

private:
    const ContentCache& cache_;
    HttpSession& session_;
};

}  // namespace vz::platform
