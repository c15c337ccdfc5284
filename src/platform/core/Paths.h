#pragma once
// The app's private data directory and the shipped assets folder.
#include <string>

namespace vz::platform {

class Paths {
public:
    // Private data directory (database, recordings, exports, prefs, content cache). Created on set.
    static const std::string& dataDir();
    static void setDataDir(std::string dir);
    // Folder of shipped assets (fonts, config, localisation); defaults to "assets" beside the binary.
    static const std::string& assetsDir();
    static void setAssetsDir(std::string dir);
    // `dir` + "/" + `name` (no separator doubled).
    static std::string join(const std::string& dir, const std::string& name);
    // True when `name` is a plain file name: not empty, no separator, not "." or "..", no NUL.
    static bool isPlainFileName(const std::string& name);
    // $XDG_DATA_HOME/vesmira, else ~/.local/share/vesmira.
    static std::string defaultDataDir();
    // Folder holding the running binary; "." when the OS does not tell.
    static std::string executableDir();
};

}  // namespace vz::platform
