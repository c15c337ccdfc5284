#pragma once
// The JSON state dump of a headless session: frame, views, popups, busy, prefs, log, and the
// sections other parts of the app add (pack, grid, transport, palette, mytracks, audio).
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace vz::scenes {

class SessionDump {
public:
    static nlohmann::json build();
    static bool write(const std::string& path);
    // Adds (or replaces) a top-level key computed at dump time.
    static void addSection(const std::string& key, std::function<nlohmann::json()> fn);
};

}  // namespace vz::scenes
