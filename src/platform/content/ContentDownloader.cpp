#include "platform/content/ContentDownloader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/content/Sha256.h"
#include "platform/core/Log.h"

namespace vz::platform {

Result<void> ContentDownloader::downloadAll(const std::vector<Item>& items, const ProgressFn& onProgress,
                                            const std::atomic<bool>& cancel) {
    int64_t finished = 0;
    for (const Item& item : items) {
        if (cancel.load(std::memory_order_acquire)) return Failure::cancel();
        if (cache_.hasObject(item.file.sha256, item.file.size)) continue;
        auto one = downloadOne(
            item,
            [&](int64_t bytes) {
                if (onProgress) onProgress(finished + bytes);
            },
            cancel);
        if (!one) return one;
        finished += item.file.size;
        if (onProgress) onProgress(finished);
    }
    return {};
}

Result<void> ContentDownloader::downloadOne(const Item& item, const std::function<void(int64_t)>& onBytes,
                                            const std::atomic<bool>& cancel) {
    const std::string temp = cache_.newTempPath();
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        const int error = errno;
        auto failure = Failure::of(storageKind(error), "cannot write into the content cache (" + temp +
                                                           "): " + std::strerror(error));
        Log::error("ContentDownloader: " + failure.cause);
        return failure;
    }
    Sha256 hash;
    int64_t received = 0;
    bool tooLong = false, writeFailed = false;
    int writeErrno = 0;
    HttpResponse r = session_.get(
        item.url,
        [&](const char* data, size_t n) {
            if (received + static_cast<int64_t>(n) > item.file.size) {
                tooLong = true;  // cannot match the manifest any more
                return false;
            }
            if (std::fwrite(data, 1, n, f) != n) {
                writeFailed = true;
                writeErrno = errno;
                return false;
            }
            hash.update(data, n);
            received += static_cast<int64_t>(n);
            if (onBytes) onBytes(received);
            return true;
        },
        {}, &cancel, item.file.size);
    if (std::fclose(f) != 0 && !writeFailed) {
        writeFailed = true;
        writeErrno = errno;
    }

    std::string digest = hash.finishHex();
    if (r.succeeded() && !writeFailed && received == item.file.size && digest == item.file.sha256) {
        if (cache_.adoptTemp(temp, item.file.sha256)) return {};
        return Failure::of(Failure::Kind::Storage,
                           "cannot move " + item.file.path + " into the content cache");
    }
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    if (r.outcome == HttpOutcome::Cancelled) return Failure::cancel();
    // What the server sent is at fault, unless it is one of the local or network causes below.
    const auto server = Failure::Kind::Server;
    Failure failure;
    if (writeFailed) {
        failure =
            Failure::of(storageKind(writeErrno), "cannot write " + item.file.path +
                                                     " into the content cache: " + std::strerror(writeErrno));
    } else if (tooLong) {
        failure = Failure::of(server, item.url + " is longer than the manifest's " +
                                          std::to_string(item.file.size) + " bytes; discarded");
    } else if (!r.succeeded()) {
        failure = r.result(item.url).failure();
    } else if (received != item.file.size) {
        failure =
            Failure::of(server, item.url + " has " + std::to_string(received) + " bytes, the manifest says " +
                                    std::to_string(item.file.size) + "; discarded");
    } else {
        failure = Failure::of(
            server, item.url + " does not match the manifest's SHA-256 (got " + digest + "); discarded");
    }
    Log::error("ContentDownloader: " + failure.cause);
    return failure;
}

}  // namespace vz::platform
