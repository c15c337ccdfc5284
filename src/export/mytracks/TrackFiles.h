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
    // Removes the track's file when there is one; false (logged) when it is there and cannot be
    // removed. Only an exported track (an ".mp3" name, any case) is ever removed.
    static bool removeFile(const std::string& fileName);
};

}  // namespace vz::wdgt
