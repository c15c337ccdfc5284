#include "packs/AppContentCatalogue.h"

#include <memory>

#include "appcore/Constants.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace vz {

namespace {

struct State {
    std::unique_ptr<platform::RemoteContentCatalogue> catalogue;
    std::string baseUrl, cacheDir;
    AppContentCatalogue::Counts counts;
};

State& state() {
    // Created on the first call, so it does not depend on the order in which statics of other
    // files are initialised.
    static State s;
    return s;
}

}  // namespace

std::string AppContentCatalogue::cacheDir() {
    return platform::Paths::join(platform::Paths::dataDir(), "content");
}

AppContentCatalogue::Catalogue& AppContentCatalogue::get() {
    State& s = state();
    const std::string& url = orlenti::Vesmira::Constants::REMOTE_URL_PREFIX;
    const std::string dir = cacheDir();
    // A changed URL or folder replaces the catalogue and destroys the old one, so a reference from
    // an earlier get must not be held across such a change or a reset.
    if (!s.catalogue || s.baseUrl != url || s.cacheDir != dir) {
        s.catalogue = std::make_unique<platform::RemoteContentCatalogue>(url, dir);
        s.baseUrl = url;
        s.cacheDir = dir;
        s.counts = {};
        platform::Log::info("content catalogue: " + url + ", cache in " + dir);
    }
    return *s.catalogue;
}

void AppContentCatalogue::reset() {
    State& s = state();
    s.catalogue.reset();
    s.baseUrl.clear();
    s.cacheDir.clear();
    s.counts = {};
}

// A live reference, not a snapshot: later requests and resets show through it.
const AppContentCatalogue::Counts& AppContentCatalogue::counts() { return state().counts; }

AppContentCatalogue::Catalogue::LocationsHandle AppContentCatalogue::lookUpLocations(const std::string& key) {
    Catalogue& c = get();
    // get has to come first, as it may build a new catalogue and zero the counts, which would wipe
    // out a count made before it. The other three requests keep the same order.
    ++state().counts.lookups;
    return c.lookUpLocations(key);
}

AppContentCatalogue::Catalogue::SizeHandle AppContentCatalogue::getDownloadSize(const std::string& key) {
    Catalogue& c = get();
    ++state().counts.sizes;
    return c.getDownloadSize(key);
}

AppContentCatalogue::Catalogue::DownloadHandle AppContentCatalogue::downloadDependencies(
    const std::string& key) {
    Catalogue& c = get();
    ++state().counts.downloads;
    return c.downloadDependencies(key);
}

AppContentCatalogue::Catalogue::KeysHandle AppContentCatalogue::downloadedKeys(
    std::vector<std::string> keys) {
    Catalogue& c = get();
    ++state().counts.cacheChecks;
    return c.downloadedKeys(std::move(keys));
}

AppContentCatalogue::Catalogue::LoadHandle AppContentCatalogue::loadContent(
    const platform::ContentLocation& location) {
    Catalogue& c = get();
    ++state().counts.loads;
    return c.loadContent(location);
}

}  // namespace vz
