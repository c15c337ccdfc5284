#pragma once
// Stored preferences: int, float and string values by key, kept in one JSON file in the data
// directory. `save` writes a temp file and renames it over the old one, so a crash never leaves
// a half-written file. A corrupt file is reported in the log and read as empty. Main thread only.
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace vz::platform {

class Prefs {
public:
    using Value = std::variant<int, float, std::string>;

    // Loads from `path` (missing file: empty). Called by the app at start; tests call it too.
    static void open(const std::string& path);
    static const std::string& filePath();

    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    static int getInt(const std::string& key, int fallback = 0);
    static float getFloat(const std::string& key, float fallback = 0);
    static std::string getString(const std::string& key, const std::string& fallback = "");
    static void setInt(const std::string& key, int value);
    static void setFloat(const std::string& key, float value);
    static void setString(const std::string& key, const std::string& value);
    // Writes every value to the file; false (and a log line) when it cannot.
    static bool save();

    static const std::map<std::string, Value>& all();
};

}  // namespace vz::platform
