#pragma once
// Outputs are written under a temporary name in their own folder and renamed into place once
// complete, so that a cancel, a failure or a crash never leaves a truncated file under the final
// name. The temporary name of "<dir>/<name>" is "<dir>/.<name>.part"; the same folder keeps the
// rename atomic. Any thread (each call touches only the paths it is given).
#include <string>
#include <vector>

namespace vz::platform {

class TempFile {
public:
    // "<dir>/.<name>.part" for "<dir>/<name>".
    static std::string temporaryPathFor(const std::string& finalPath);
    // True for a plain file name made by temporaryPathFor.
    static bool isTemporaryName(const std::string& fileName);
    // Flushes `tmpPath` to disk (unless `toDisk` is false) and renames it onto `finalPath`
    // (replacing it). On failure the temporary file is removed, `finalPath` is untouched and
    // `error` says why.
    static bool commit(const std::string& tmpPath, const std::string& finalPath, std::string* error = nullptr,
                       bool toDisk = true);
    // Removes `tmpPath` if it exists; errors are ignored.
    static void discard(const std::string& tmpPath);
    // Removes every temporary file directly inside `folder` (left by a crash), and every folder
    // under a temporary name with all it holds (a set of files being built); returns their names.
    static std::vector<std::string> removeLeftovers(const std::string& folder);
};

}  // namespace vz::platform
