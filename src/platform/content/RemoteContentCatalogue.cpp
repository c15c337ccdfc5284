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
#include "platform/content/ContentFailure.h"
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

// The location stays with the manifest because it is needed twice more: to build the URLs of the
// files and to name the record in the cache.
struct KeyManifest {
    std::string location;
    ManifestCopy copy;
};

// `f` with `what` in front of its cause (and of its message, unless it is a cancellation).
Failure prefixed(const std::string& what, Failure f) {
    f.cause = what + ": " + f.cause;
    if (!f.cancelled) f.userMessage = f.cause;
    return f;
}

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
        // Index names are hashes over this string, so without the slash "host/packs" and
        // "host/packs/" would keep separate records for one server. An empty string is left as it
        // is, since back() needs at least one character.
        if (!baseUrl.empty() && baseUrl.back() != '/') baseUrl += '/';
        cacheOk = cache.open();
    }

    // Hashing the base URL lets one cache directory serve several servers without mixing up their
    // catalogues.
    std::string catalogIndexName() const { return "catalog-" + Sha256::hex(baseUrl); }
    std::string manifestIndexName(const std::string& location) const {
        // The line break keeps the two parts distinct: base "x/" with location "a/b" and base
        // "x/a/" with location "b" would otherwise join to the same text.
        return "manifest-" + Sha256::hex(baseUrl + "\n" + location);
    }

    Result<std::string> fetchText(HttpSession& session, const std::string& url,
                                  const std::atomic<bool>& cancel) {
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
        if (auto done = r.result(url); !done) return done.failure();
        return body;
    }

    // The server's catalog when it can be read, else the last one kept; null when neither.
    struct CatalogRead {
        std::shared_ptr<const CatalogIndex> catalog;
        std::optional<Failure> server;  // why the server's could not be read, when it was asked
    };
    CatalogRead readCatalog(HttpSession& session, const std::atomic<bool>& cancel, bool preferKnown) {
        CatalogRead out;
        if (preferKnown) {
            std::lock_guard<std::mutex> lock(mutex);
            out.catalog = catalog;
            if (out.catalog) return out;
        }
        const std::string url = ContentPaths::url(baseUrl, "catalog.json");
        if (auto text = fetchText(session, url, cancel)) {
            std::vector<std::string> warnings;
            auto index = CatalogIndex::parse(text.value(), &warnings);
            if (index) {
                for (const auto& w : warnings)
                    Log::error(std::string(kTag) + "catalog.json: entry skipped: " + w);
                auto shared = std::make_shared<const CatalogIndex>(std::move(*index));
                cache.writeIndex(catalogIndexName(), text.value());
                std::lock_guard<std::mutex> lock(mutex);
                catalog = shared;
                out.catalog = shared;
                return out;
            }
            out.server = Failure::of(Failure::Kind::Server,
                                     "catalog.json from " + url + " is malformed: " + index.failure().cause);
            Log::error(std::string(kTag) + out.server->cause);
        } else {
            out.server = text.failure();
            if (!cancel) Log::warning(std::string(kTag) + "cannot read the catalogue: " + out.server->cause);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            out.catalog = catalog;
            if (out.catalog) return out;
        }
        if (auto kept = keptCatalog()) {
            Log::info(std::string(kTag) + "using the cached catalogue");
            std::lock_guard<std::mutex> lock(mutex);
            catalog = kept;
            out.catalog = kept;
            return out;
        }
        return out;
    }

    // The catalogue kept in the cache, or null.
    std::shared_ptr<const CatalogIndex> keptCatalog() {
        auto text = cache.readIndex(catalogIndexName());
        if (!text) return nullptr;
        if (auto index = CatalogIndex::parse(*text))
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
        auto m = ContentManifest::parse(*text);
        if (!m) {
            Log::error(std::string(kTag) + "cached manifest of " + location +
                       " is unreadable: " + m.failure().cause);
            cache.removeIndex(manifestIndexName(location));
            return std::nullopt;
        }
        return ManifestCopy{std::move(*m), std::move(*text)};
    }

    // The server's manifest for `location` (remembered for the download that follows), or, when
    // the server cannot be read, the complete one kept in the cache; else why the server's could
    // not be read.
    Result<ManifestCopy> latestManifest(HttpSession& session, const std::string& key,
                                        const std::string& location, const std::atomic<bool>& cancel,
                                        bool preferFetched) {
        if (preferFetched) {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = fetched.find(location);
            if (it != fetched.end()) return it->second;
        }
        const std::string url = ContentPaths::url(baseUrl, location);
        Failure server;
        if (auto text = fetchText(session, url, cancel)) {
            auto m = ContentManifest::parse(text.value());
            if (m && m->key() != key) m = Failure::of("its key \"" + m->key() + "\" is not \"" + key + "\"");
            if (m) {
                ManifestCopy copy{std::move(*m), std::move(text.value())};
                std::lock_guard<std::mutex> lock(mutex);
                fetched[location] = copy;
                return copy;
            }
            server =
                Failure::of(Failure::Kind::Server, "manifest " + url + " is malformed: " + m.failure().cause);
            Log::error(std::string(kTag) + server.cause);
        } else {
            server = text.failure();
            if (!cancel) Log::warning(std::string(kTag) + "cannot read a manifest: " + server.cause);
        }
        if (auto complete = completeManifest(location)) return std::move(*complete);
        return server;
    }

    std::vector<ContentDownloader::Item> missingFiles(const std::string& location, const ContentManifest& m,
                                                      std::set<std::string>& seenHashes,
                                                      const std::atomic<bool>& cancel) const {
        std::vector<ContentDownloader::Item> items;
        // Paths in a manifest are relative to the folder the manifest itself lies in, not to the
        // base URL.
        const std::string folder = ContentPaths::folderOf(location);
        for (const auto& f : m.files()) {
            // Leaves a partial list, which must not be taken for the full one; callers test for
            // cancellation before they use the totals.
            if (cancelled(cancel)) break;
            // The caller's set spans all manifests of a key, so content listed twice is counted
            // and fetched once: two manifests sharing a 5 MB file add 5 MB, not 10. The insert has
            // to come first, as it also marks files that are already cached.
            if (!seenHashes.insert(f.sha256).second || cache.hasObject(f.sha256, f.size)) continue;
            items.push_back({ContentPaths::url(baseUrl, folder + f.path), f});
        }
        return items;
    }

    // Every manifest of `key`; fails when the key is unknown or one cannot be read.
    Result<std::vector<KeyManifest>> manifestsOf(HttpSession& session, const std::string& key,
                                                 const std::atomic<bool>& cancel, bool preferFetched) {
        auto read = readCatalog(session, cancel, true);
        const std::vector<std::string> locations =
            read.catalog ? read.catalog->locationsOf(key) : std::vector<std::string>{};
        const std::string unknown = "no content is known for " + key;
        if (locations.empty())
            return read.server ? prefixed(unknown, *read.server)
                               : Failure::of(Failure::Kind::Server, unknown);
        std::vector<KeyManifest> out;
        for (const std::string& loc : locations) {
            if (cancelled(cancel)) return Failure::cancel();
            auto copy = latestManifest(session, key, loc, cancel, preferFetched);
            if (!copy) return prefixed("the manifest of " + key + " cannot be read", copy.failure());
            out.push_back({loc, std::move(copy.value())});
        }
        return out;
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
        // The clamp keeps the value positive in a signed 64-bit integer, even if the system
        // reports the largest unsigned number.
        const auto available = static_cast<int64_t>(std::min<uintmax_t>(space.available, INT64_MAX / 2));
        // With 100 MiB free a download of up to 92 MiB is let through; the other 8 MiB stay as the
        // margin.
        if (bytes <= available - kMargin) return true;
        error =
            "needs " + std::to_string(bytes) + " bytes, the disk has " + std::to_string(available) + " free";
        return false;
    }

    void recordComplete(const std::string& location, const ManifestCopy& copy) {
        // Stores the server's text unchanged, because completeManifest parses it again. This
        // record is what lets loadContent find the pack.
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
    return LocationsHandle::start(
        [shared, key](std::atomic<float>&,
                      const std::atomic<bool>& cancel) -> Result<std::vector<ContentLocation>> {
            HttpSession session(shared->http);
            auto read = shared->readCatalog(session, cancel, false);
            const std::string unreadable = "the catalogue cannot be read";
            if (!read.catalog)
                return read.server ? prefixed(unreadable, *read.server)
                                   : Failure::of(Failure::Kind::Server, unreadable);
            std::vector<ContentLocation> locations;
            for (const std::string& loc : read.catalog->locationsOf(key)) locations.push_back({key, loc});
            return locations;
        });
}

RemoteContentCatalogue::SizeHandle RemoteContentCatalogue::getDownloadSize(const std::string& key) {
    auto shared = shared_;
    return SizeHandle::start(
        [shared, key](std::atomic<float>&, const std::atomic<bool>& cancel) -> Result<int64_t> {
            HttpSession session(shared->http);
            auto manifests = shared->manifestsOf(session, key, cancel, true);
            if (!manifests) {
                Log::warning(std::string(kTag) + "download size: " + manifests.failure().cause);
                return manifests.failure();
            }
            std::set<std::string> seen;
            int64_t missing = 0;
            for (const KeyManifest& km : manifests.value()) {
                int64_t bytes = 0;
                for (const auto& item : shared->missingFiles(km.location, km.copy.manifest, seen, cancel))
                    bytes += item.file.size;
                if (cancelled(cancel)) return Failure::cancel();
                if (bytes == 0) shared->recordComplete(km.location, km.copy);
                missing += bytes;
            }
            return missing;
        });
}

RemoteContentCatalogue::DownloadHandle RemoteContentCatalogue::downloadDependencies(const std::string& key) {
    auto shared = shared_;
    return DownloadHandle::start([shared, key](std::atomic<float>& percent,
                                               const std::atomic<bool>& cancel) -> Result<bool> {
        HttpSession session(shared->http);
        auto got = shared->manifestsOf(session, key, cancel, true);
        if (!got) {
            Log::warning(std::string(kTag) + "download: " + got.failure().cause);
            return got.failure();
        }
        const std::vector<KeyManifest>& manifests = got.value();
        std::vector<std::vector<ContentDownloader::Item>> batches;
        std::set<std::string> seen;
        int64_t total = 0;
        for (const KeyManifest& km : manifests) {
            batches.push_back(shared->missingFiles(km.location, km.copy.manifest, seen, cancel));
            for (const auto& item : batches.back()) total += item.file.size;
        }
        if (cancelled(cancel)) return Failure::cancel();
        if (std::string error; !shared->roomFor(total, error)) {
            Log::error(std::string(kTag) + "download of " + key + ": " + error);
            return Failure::of(Failure::Kind::NoSpace, error);
        }
        ContentDownloader downloader(shared->cache, session);
        int64_t before = 0;
        for (size_t i = 0; i < manifests.size(); ++i) {
            auto done = downloader.downloadAll(
                batches[i],
                [&](int64_t bytes) {
                    if (total > 0) percent = static_cast<float>(static_cast<double>(before + bytes) / total);
                },
                cancel);
            if (!done) {
                if (done.failure().cancelled)
                    Log::info(std::string(kTag) + "download of " + key + " cancelled");
                else
                    Log::error(std::string(kTag) + "download of " + key + " failed: " + done.failure().cause);
                for (const KeyManifest& km : manifests) shared->forgetFetched(km.location);
                return done.failure();
            }
            for (const auto& item : batches[i]) before += item.file.size;
            shared->recordComplete(manifests[i].location, manifests[i].copy);
        }
        Log::info(std::string(kTag) + "downloaded " + key + " (" + std::to_string(total) + " bytes)");
        return true;
    });
}

RemoteContentCatalogue::KeysHandle RemoteContentCatalogue::downloadedKeys(std::vector<std::string> keys) {
    auto shared = shared_;
    return KeysHandle::start(
        [shared, keys = std::move(keys)](
            std::atomic<float>&, const std::atomic<bool>& cancel) -> Result<std::vector<std::string>> {
            std::shared_ptr<const CatalogIndex> known;
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                known = shared->catalog;
            }
            // Not stored as this run's: the next lookup still asks the server.
            if (!known) known = shared->keptCatalog();
            std::vector<std::string> cached;
            for (const std::string& key : keys) {
                if (cancelled(cancel)) return Failure::cancel();
                if (shared->isCached(key, known)) cached.push_back(key);
            }
            return cached;
        });
}

RemoteContentCatalogue::LoadHandle RemoteContentCatalogue::loadContent(const ContentLocation& location) {
    auto shared = shared_;
    return LoadHandle::start([shared, location](std::atomic<float>& percent, const std::atomic<bool>& cancel)
                                 -> Result<std::shared_ptr<const PackContentData>> {
        auto copy = shared->completeManifest(location.internalId);
        if (!copy) {
            auto failure = Failure::of(Failure::Kind::Network,
                                       "content of " + location.primaryKey + " is not downloaded");
            Log::error(std::string(kTag) + "cannot load: " + failure.cause);
            return failure;
        }
        if (copy->manifest.key() != location.primaryKey) {
            auto failure = Failure::of(Failure::Kind::Server, "the manifest at " + location.internalId +
                                                                  " is for \"" + copy->manifest.key() + "\"");
            Log::error(std::string(kTag) + "cannot load " + location.primaryKey + ": " + failure.cause);
            return failure;
        }
        PackContentLoader loader(shared->cache);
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
            if (auto fetched = downloader.downloadAll(
                    items, [](int64_t) {}, cancel);
                !fetched) {
                auto failure =
                    prefixed("damaged files of the cache could not be fetched again", fetched.failure());
                shared->forgetFetched(location.internalId);
                if (!cancel)
                    Log::error(std::string(kTag) + "cannot load pack " + location.primaryKey + ": " +
                               failure.cause);
                return failure;
            }
        }
        auto data = loader.load(copy->manifest, cancel, [&](float f) { percent = f; });
        if (!data) {
            shared->forgetFetched(location.internalId);
            if (!cancel)
                Log::error(std::string(kTag) + "cannot load pack " + location.primaryKey + ": " +
                           data.failure().cause);
            return data.failure();
        }
        return std::shared_ptr<const PackContentData>(std::move(data.value()));
    });
}

}  // namespace vz::platform
