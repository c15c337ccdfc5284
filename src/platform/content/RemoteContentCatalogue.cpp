#include "platform/content/RemoteContentCatalogue.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/content/CatalogIndex.h"
#include "platform/content/ContentCache.h"
#include "platform/content/ContentDownloader.h"
#include "platform/content/ContentManifest.h"
#include "platform/content/ContentPaths.h"
#include "platform/content/PackContentLoader.h"
#include "platform/content/Sha256.h"
#include "platform/core/Log.h"
#include "platform/net/HttpSession.h"

namespace vz::platform {
namespace {

const char* kTag = "RemoteContentCatalogue: ";

bool cancelled(const std::atomic<bool>& cancel) { return cancel.load(std::memory_order_acquire); }

// A manifest as read, with its text so that it can be recorded once complete.
struct ManifestCopy {
    ContentManifest manifest;
    std::string text;
};

struct KeyManifest {
    std::string location;
    ManifestCopy copy;
};

}  // namespace

struct RemoteContentCatalogue::Shared {
    std::string baseUrl;
    ContentCache cache;
    HttpOptions http;
    bool cacheOk = false;

    std::mutex mutex;  // guards the two fields below
    std::shared_ptr<const CatalogIndex> catalog;
    std::map<std::string, ManifestCopy> fetched;  // location -> latest from the server

    Shared(std::string base, std::string dir, HttpOptions options)
        : baseUrl(std::move(base)), cache(std::move(dir)), http(std::move(options)) {
        if (!baseUrl.empty() && baseUrl.back() != '/') baseUrl += '/';
        cacheOk = cache.open();
    }

    std::string catalogIndexName() const { return "catalog-" + Sha256::hex(baseUrl); }
    std::string manifestIndexName(const std::string& location) const {
        return "manifest-" + Sha256::hex(baseUrl + "\n" + location);
    }

    std::optional<std::string> fetchText(HttpSession& session, const std::string& url,
                                         const std::atomic<bool>& cancel, std::string& error,
                                         ContentFailure& failure) {
        std::string body;
        const int64_t cap = http.maxTextBytes;
        HttpResponse r = session.get(
            url,
            [&](const char* d, size_t n) {
                if (cap > 0 && static_cast<int64_t>(body.size() + n) > cap) return false;
                body.append(d, n);
                return true;
            },
            {}, &cancel);
        if (!r.succeeded()) {
            error = url + ": " + toString(r.outcome) + (r.error.empty() ? "" : ": " + r.error);
            failure = failureOf(r);
            return std::nullopt;
        }
        return body;
    }

    // The server's catalog when it can be read, else the last one kept; null when neither.
    // `failure`: why the server's could not be read (None when it was, or was not asked).
    std::shared_ptr<const CatalogIndex> readCatalog(HttpSession& session, const std::atomic<bool>& cancel,
                                                    bool preferKnown, ContentFailure& failure) {
        failure = ContentFailure::None;
        if (preferKnown) {
            std::lock_guard<std::mutex> lock(mutex);
            if (catalog) return catalog;
        }
        std::string error;
        const std::string url = ContentPaths::url(baseUrl, "catalog.json");
        if (auto text = fetchText(session, url, cancel, error, failure)) {
            std::vector<std::string> warnings;
            if (auto index = CatalogIndex::parse(*text, error, &warnings)) {
                for (const auto& w : warnings)
                    Log::error(std::string(kTag) + "catalog.json: entry skipped: " + w);
                auto shared = std::make_shared<const CatalogIndex>(std::move(*index));
                cache.writeIndex(catalogIndexName(), *text);
                std::lock_guard<std::mutex> lock(mutex);
                catalog = shared;
                return shared;
            }
            Log::error(std::string(kTag) + "catalog.json from " + url + " is malformed: " + error);
            failure = ContentFailure::Server;
        } else if (!cancel) {
            Log::warning(std::string(kTag) + "cannot read the catalogue: " + error);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (catalog) return catalog;
        }
        if (auto kept = keptCatalog()) {
            Log::info(std::string(kTag) + "using the cached catalogue");
            std::lock_guard<std::mutex> lock(mutex);
            catalog = kept;
            return kept;
        }
        return nullptr;
    }

    // The catalogue kept in the cache, or null.
    std::shared_ptr<const CatalogIndex> keptCatalog() {
        auto text = cache.readIndex(catalogIndexName());
        if (!text) return nullptr;
        std::string error;
        if (auto index = CatalogIndex::parse(*text, error))
            return std::make_shared<const CatalogIndex>(std::move(*index));
        cache.removeIndex(catalogIndexName());
        return nullptr;
    }

    // Whether every file of `key` is cached, by the catalogue of this run or the kept one.
    bool isCached(const std::string& key, const std::shared_ptr<const CatalogIndex>& known) {
        const std::vector<std::string> locations =
            known ? known->locationsOf(key) : std::vector<std::string>{};
        if (locations.empty()) return false;
        for (const std::string& loc : locations) {
            auto copy = completeManifest(loc);
            if (!copy) return false;
            for (const auto& f : copy->manifest.files())
                if (!cache.hasObject(f.sha256, f.size)) return false;
        }
        return true;
    }

    // The manifest recorded as complete for `location`, if any.
    std::optional<ManifestCopy> completeManifest(const std::string& location) {
        auto text = cache.readIndex(manifestIndexName(location));
        if (!text) return std::nullopt;
        std::string error;
        auto m = ContentManifest::parse(*text, error);
        if (!m) {
            Log::error(std::string(kTag) + "cached manifest of " + location + " is unreadable: " + error);
            cache.removeIndex(manifestIndexName(location));
            return std::nullopt;
        }
        return ManifestCopy{std::move(*m), std::move(*text)};
    }

    // The server's manifest for `location` (remembered for the download that follows), or, when
    // the server cannot be read, the complete one kept in the cache.
    std::optional<ManifestCopy> latestManifest(HttpSession& session, const std::string& key,
                                               const std::string& location, const std::atomic<bool>& cancel,
                                               bool preferFetched, ContentFailure& failure) {
        if (preferFetched) {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = fetched.find(location);
            if (it != fetched.end()) return it->second;
        }
        std::string error;
        const std::string url = ContentPaths::url(baseUrl, location);
        if (auto text = fetchText(session, url, cancel, error, failure)) {
            failure = ContentFailure::Server;  // unless it parses
            auto m = ContentManifest::parse(*text, error);
            if (m && m->key() != key) {
                error = "its key \"" + m->key() + "\" is not \"" + key + "\"";
                m.reset();
            }
            if (m) {
                ManifestCopy copy{std::move(*m), std::move(*text)};
                std::lock_guard<std::mutex> lock(mutex);
                fetched[location] = copy;
                return copy;
            }
            Log::error(std::string(kTag) + "manifest " + url + " is malformed: " + error);
        } else if (!cancel) {
            Log::warning(std::string(kTag) + "cannot read a manifest: " + error);
        }
        return completeManifest(location);
    }

    std::vector<ContentDownloader::Item> missingFiles(const std::string& location, const ContentManifest& m,
                                                      std::set<std::string>& seenHashes,
                                                      const std::atomic<bool>& cancel) const {
        std::vector<ContentDownloader::Item> items;
        const std::string folder = ContentPaths::folderOf(location);
        for (const auto& f : m.files()) {
            if (cancelled(cancel)) break;
            if (!seenHashes.insert(f.sha256).second || cache.hasObject(f.sha256, f.size)) continue;
            items.push_back({ContentPaths::url(baseUrl, folder + f.path), f});
        }
        return items;
    }

    // Every manifest of `key`; false, `error` and `failure` when the key is unknown or one
    // cannot be read.
    bool manifestsOf(HttpSession& session, const std::string& key, const std::atomic<bool>& cancel,
                     bool preferFetched, std::vector<KeyManifest>& out, std::string& error,
                     ContentFailure& failure) {
        auto read = readCatalog(session, cancel, true, failure);
        const std::vector<std::string> locations = read ? read->locationsOf(key) : std::vector<std::string>{};
        if (locations.empty()) {
            error = "no content is known for " + key;
            if (failure == ContentFailure::None) failure = ContentFailure::Server;
            return false;
        }
        for (const std::string& loc : locations) {
            if (cancelled(cancel)) {
                error = "cancelled";
                failure = ContentFailure::Cancelled;
                return false;
            }
            failure = ContentFailure::None;
            auto copy = latestManifest(session, key, loc, cancel, preferFetched, failure);
            if (!copy) {
                error = "the manifest of " + key + " cannot be read";
                if (failure == ContentFailure::None) failure = ContentFailure::Server;
                return false;
            }
            out.push_back({loc, std::move(*copy)});
        }
        return true;
    }

    // After a failure the next request reads the manifest from the server again (it may have
    // been fixed there).
    void forgetFetched(const std::string& location) {
        std::lock_guard<std::mutex> lock(mutex);
        fetched.erase(location);
    }

    // False and `error` when the cache's disk has less free room than `bytes` and a margin.
    bool roomFor(int64_t bytes, std::string& error) const {
        std::error_code ec;
        const auto space = std::filesystem::space(cache.root(), ec);
        if (ec) return true;  // unknown: the writes will tell
        constexpr int64_t kMargin = 8 << 20;
        const auto available = static_cast<int64_t>(std::min<uintmax_t>(space.available, INT64_MAX / 2));
        if (bytes <= available - kMargin) return true;
        error =
            "needs " + std::to_string(bytes) + " bytes, the disk has " + std::to_string(available) + " free";
        return false;
    }

    void recordComplete(const std::string& location, const ManifestCopy& copy) {
        cache.writeIndex(manifestIndexName(location), copy.text);
    }
};

RemoteContentCatalogue::RemoteContentCatalogue(std::string baseUrl, std::string cacheDir, HttpOptions http)
    : shared_(std::make_shared<Shared>(std::move(baseUrl), std::move(cacheDir), std::move(http))) {}

RemoteContentCatalogue::~RemoteContentCatalogue() = default;

const std::string& RemoteContentCatalogue::baseUrl() const { return shared_->baseUrl; }
const std::string& RemoteContentCatalogue::cacheDir() const { return shared_->cache.root(); }

RemoteContentCatalogue::LocationsHandle RemoteContentCatalogue::lookUpLocations(const std::string& key) {
    auto shared = shared_;
    return LocationsHandle::start([shared, key](auto& op, const std::atomic<bool>& cancel) {
        HttpSession session(shared->http);
        auto catalog = shared->readCatalog(session, cancel, false, op.failure);
        if (!catalog) {
            op.error = "the catalogue cannot be read";
            if (op.failure == ContentFailure::None) op.failure = ContentFailure::Server;
            return;
        }
        for (const std::string& loc : catalog->locationsOf(key)) op.result.push_back({key, loc});
        op.ok = true;
    });
}

RemoteContentCatalogue::SizeHandle RemoteContentCatalogue::getDownloadSize(const std::string& key) {
    auto shared = shared_;
    return SizeHandle::start([shared, key](auto& op, const std::atomic<bool>& cancel) {
        HttpSession session(shared->http);
        std::vector<KeyManifest> manifests;
        if (!shared->manifestsOf(session, key, cancel, true, manifests, op.error, op.failure)) {
            Log::warning(std::string(kTag) + "download size: " + op.error);
            return;
        }
        std::set<std::string> seen;
        int64_t missing = 0;
        for (const KeyManifest& km : manifests) {
            int64_t bytes = 0;
            for (const auto& item : shared->missingFiles(km.location, km.copy.manifest, seen, cancel))
                bytes += item.file.size;
            if (cancelled(cancel)) {
                op.error = "cancelled";
                op.failure = ContentFailure::Cancelled;
                return;
            }
            if (bytes == 0) shared->recordComplete(km.location, km.copy);
            missing += bytes;
        }
        op.result = missing;
        op.ok = true;
    });
}

RemoteContentCatalogue::DownloadHandle RemoteContentCatalogue::downloadDependencies(const std::string& key) {
    auto shared = shared_;
    return DownloadHandle::start([shared, key](auto& op, const std::atomic<bool>& cancel) {
        HttpSession session(shared->http);
        std::vector<KeyManifest> manifests;
        if (!shared->manifestsOf(session, key, cancel, true, manifests, op.error, op.failure)) {
            Log::warning(std::string(kTag) + "download: " + op.error);
            return;
        }
        std::vector<std::vector<ContentDownloader::Item>> batches;
        std::set<std::string> seen;
        int64_t total = 0;
        for (const KeyManifest& km : manifests) {
            batches.push_back(shared->missingFiles(km.location, km.copy.manifest, seen, cancel));
            for (const auto& item : batches.back()) total += item.file.size;
        }
        if (cancelled(cancel)) {
            op.error = "cancelled";
            op.failure = ContentFailure::Cancelled;
            return;
        }
        if (!shared->roomFor(total, op.error)) {
            op.failure = ContentFailure::NoSpace;
            Log::error(std::string(kTag) + "download of " + key + ": " + op.error);
            return;
        }
        ContentDownloader downloader(shared->cache, session);
        int64_t before = 0;
        for (size_t i = 0; i < manifests.size(); ++i) {
            std::string error;
            const bool ok = downloader.downloadAll(
                batches[i],
                [&](int64_t bytes) {
                    if (total > 0)
                        op.percent = static_cast<float>(static_cast<double>(before + bytes) / total);
                },
                cancel, error, op.failure);
            if (!ok) {
                op.error = error;
                if (op.failure == ContentFailure::Cancelled)
                    Log::info(std::string(kTag) + "download of " + key + " cancelled");
                else
                    Log::error(std::string(kTag) + "download of " + key + " failed: " + error);
                for (const KeyManifest& km : manifests) shared->forgetFetched(km.location);
                return;
            }
            for (const auto& item : batches[i]) before += item.file.size;
            shared->recordComplete(manifests[i].location, manifests[i].copy);
        }
        op.result = true;
        op.ok = true;
        Log::info(std::string(kTag) + "downloaded " + key + " (" + std::to_string(total) + " bytes)");
    });
}

RemoteContentCatalogue::KeysHandle RemoteContentCatalogue::downloadedKeys(std::vector<std::string> keys) {
    auto shared = shared_;
    return KeysHandle::start([shared, keys = std::move(keys)](auto& op, const std::atomic<bool>& cancel) {
        std::shared_ptr<const CatalogIndex> known;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            known = shared->catalog;
        }
        // Not stored as this run's: the next lookup still asks the server.
        if (!known) known = shared->keptCatalog();
        for (const std::string& key : keys) {
            if (cancelled(cancel)) {
                op.error = "cancelled";
                op.failure = ContentFailure::Cancelled;
                return;
            }
            if (shared->isCached(key, known)) op.result.push_back(key);
        }
        op.ok = true;
    });
}

RemoteContentCatalogue::LoadHandle RemoteContentCatalogue::loadContent(const ContentLocation& location) {
    auto shared = shared_;
    return LoadHandle::start([shared, location](auto& op, const std::atomic<bool>& cancel) {
        op.failure = ContentFailure::Server;
        auto copy = shared->completeManifest(location.internalId);
        if (!copy) {
            op.error = "content of " + location.primaryKey + " is not downloaded";
            op.failure = ContentFailure::Network;
            Log::error(std::string(kTag) + "cannot load: " + op.error);
            return;
        }
        if (copy->manifest.key() != location.primaryKey) {
            op.error = "the manifest at " + location.internalId + " is for \"" + copy->manifest.key() + "\"";
            Log::error(std::string(kTag) + "cannot load " + location.primaryKey + ": " + op.error);
            return;
        }
        PackContentLoader loader(shared->cache);
        std::string error;
        // Every cached file is checked at once, and whatever is damaged is fetched again in this
        // same opening: one bad file per opening would take as many openings as there are.
        if (const size_t damaged = loader.removeDamaged(copy->manifest, cancel);
            damaged > 0 && !cancelled(cancel)) {
            Log::warning(std::string(kTag) + std::to_string(damaged) + " cached files of " +
                         location.primaryKey + " were damaged; fetching them again");
            HttpSession session(shared->http);
            std::set<std::string> seen;
            const auto items = shared->missingFiles(location.internalId, copy->manifest, seen, cancel);
            ContentDownloader downloader(shared->cache, session);
            if (!downloader.downloadAll(
                    items, [](int64_t) {}, cancel, error, op.failure)) {
                op.error = "damaged files of the cache could not be fetched again: " + error;
                shared->forgetFetched(location.internalId);
                if (!cancel)
                    Log::error(std::string(kTag) + "cannot load pack " + location.primaryKey + ": " +
                               op.error);
                return;
            }
        }
        auto data = loader.load(copy->manifest, cancel, error, op.failure, [&](float f) { op.percent = f; });
        if (!data) {
            shared->forgetFetched(location.internalId);
            op.error = error;
            if (!cancel)
                Log::error(std::string(kTag) + "cannot load pack " + location.primaryKey + ": " + error);
            return;
        }
        op.result = std::move(data);
        op.ok = true;
    });
}

}  // namespace vz::platform
