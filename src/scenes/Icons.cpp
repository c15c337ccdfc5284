#include "scenes/Icons.h"

#include <map>

#include "platform/core/Paths.h"

namespace vz::scenes {

platform::ImagePtr Icons::get(const std::string& name) {
    // Keyed by the full path: a new app instance may read another assets folder.
    static std::map<std::string, platform::ImagePtr> cache;
    const std::string path = platform::Paths::join(platform::Paths::assetsDir(), "icons/" + name + ".svg");
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    platform::ImagePtr img = platform::Image::load(path);  // logs a failure
    cache[path] = img;
    return img;
}

}  // namespace vz::scenes
