#pragma once
// Where exported tracks live: plain file names inside the app's data directory. A stored name
// that is not a plain file name (a separator, "..", empty) never becomes a path, so a record can
// neither play nor delete a file elsewhere.
#include <optional>
#include <string>

namespace vz::wdgt {

class TrackFiles {
public:
    static std::optional<std::string> pathOf(const std::string& fileName);
    // The folder of the track's stems ("Vesmira X stems" beside "Vesmira X.mp3"), when there is one.
    static std::optional<std::string> stemsFolderOf(const std::string& fileName);
    // Removes the track's file and its stems folder when there are; false (logged) when one is
    // there and cannot be removed. Only an exported track (an ".mp3" name, any case) is ever
    // removed.
    static bool removeFile(const std::string& fileName);
};

}  // namespace vz::wdgt
