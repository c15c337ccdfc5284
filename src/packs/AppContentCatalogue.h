#pragma once
// The app's one remote content catalogue: the server of Constants::REMOTE_URL_PREFIX, its cache
// in the "content" folder of the data directory. Made on first use; made anew when either
// setting has changed since (a new app instance in the same process, as tests start). Every
// operation the app asks of it is counted, for the log and for tests. Main thread only.
#include <string>
#include <vector>

#include "platform/content/RemoteContentCatalogue.h"

namespace vz {

class AppContentCatalogue {
public:
    using Catalogue = platform::RemoteContentCatalogue;

    struct Counts {
        int lookups = 0, sizes = 0, downloads = 0, loads = 0;
        int cacheChecks = 0;  // ask nothing of the server: not in total()
        int total() const { return lookups + sizes + downloads + loads; }
    };

    static Catalogue& get();
    // Forgets the instance (the next use makes a new one); the counts start again at 0.
    static void reset();
    static const Counts& counts();
    static std::string cacheDir();

    static Catalogue::LocationsHandle lookUpLocations(const std::string& key);
    static Catalogue::SizeHandle getDownloadSize(const std::string& key);
    static Catalogue::DownloadHandle downloadDependencies(const std::string& key);
    static Catalogue::KeysHandle downloadedKeys(std::vector<std::string> keys);
    static Catalogue::LoadHandle loadContent(const platform::ContentLocation& location);
};

}  // namespace vz
