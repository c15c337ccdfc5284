#pragma once
// The remote content catalogue: maps a key (a pack's packName) to the locations of its content
// on the content server, tells how many bytes a key still needs, downloads them into a local
// content-addressed cache, and loads a pack's content from a location. Every operation returns
// a handle at once; the work runs on a worker thread and the main thread polls the handle once
// per frame. Main thread (the handles too).
//
// Server layout (relative to the base URL, which ends in "remote/"): "catalog.json" maps keys to
// manifest locations; a manifest lists every file of its key with size and SHA-256; files are
// fetched relative to the manifest's folder. Nothing the server sends is used as a local path.
//
// Offline: the last catalog and every manifest whose files are all cached are kept in the cache,
// so a downloaded pack opens without a network. A manifest is recorded as complete only once all
// its files are in the cache, so a failed download never makes already-cached content unusable.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/ContentHandle.h"
#include "platform/content/ContentLocation.h"
#include "platform/content/PackContentData.h"
#include "platform/net/HttpOptions.h"

namespace vz::platform {

class RemoteContentCatalogue {
public:
    using LocationsHandle = ContentHandle<std::vector<ContentLocation>>;
    using SizeHandle = ContentHandle<int64_t>;
    using DownloadHandle = ContentHandle<bool>;
    using LoadHandle = ContentHandle<std::shared_ptr<const PackContentData>>;
    using KeysHandle = ContentHandle<std::vector<std::string>>;

    // `baseUrl`: the server's remote/ address; `cacheDir`: a folder inside the app's data dir.
    RemoteContentCatalogue(std::string baseUrl, std::string cacheDir, HttpOptions http = {});
    ~RemoteContentCatalogue();
    RemoteContentCatalogue(const RemoteContentCatalogue&) = delete;
    RemoteContentCatalogue& operator=(const RemoteContentCatalogue&) = delete;

    // Locations of `key`: empty when the catalogue has no such key or cannot be read (the
    // status then says Failed). Reads catalog.json from the server, else the cached copy.
    LocationsHandle lookUpLocations(const std::string& key);
    // Bytes still to download for `key`: the manifest sizes of its files that are not cached.
    // 0 when everything is cached, and 0 with status Failed when the size cannot be known.
    // A key's manifest is read from the server once per run (once per catalogue object); later
    // calls reuse it, so reopening a pack costs no request and an update shows at the next run
    // (or after a failed download or load of the key, which makes the next call read it again).
    SizeHandle getDownloadSize(const std::string& key);
    // Downloads what `key` still lacks. percentComplete() rises from 0 to 1; the result says
    // whether every file arrived and verified.
    DownloadHandle downloadDependencies(const std::string& key);
    // Of `keys`, those whose content is all in the cache, as far as the cache tells without a
    // request: the catalogue last read (this run's, else the one kept) lists locations for the key
    // and each location's complete manifest has all its files cached.
    KeysHandle downloadedKeys(std::vector<std::string> keys);
    // Loads pack content from cached files (no network). Fails when a file is missing or
    // damaged, or the pack is malformed (logged with the reason).
    LoadHandle loadContent(const ContentLocation& location);

    template <typename T>
    static void release(ContentHandle<T>& handle) {
        handle.release();
    }
    template <typename T>
    static bool isValid(const ContentHandle<T>& handle) {
        return handle.isValid();
    }

    const std::string& baseUrl() const;
    const std::string& cacheDir() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;  // workers hold it too
};

}  // namespace vz::platform
