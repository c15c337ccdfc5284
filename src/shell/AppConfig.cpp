/*
 * Builds the configuration in layers: built-in values first, then whichever keys of the JSON file
 * are present with the expected type. A key of the wrong type is passed over without a log line,
 * while an unopenable or malformed file is logged and leaves the built-in values.
 */
#include "shell/AppConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"

namespace vz::so {

AppConfig AppConfig::load(const std::string& path) {
    AppConfig c;
    c.remoteUrlPrefix = "http://127.0.0.1:8642/remote/";
    c.storeUrl = "https://vesmira.example/store";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        platform::Log::error("no configuration at " + path + "; using defaults");
        return c;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test catches.
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        platform::Log::error("configuration " + path + " is not valid JSON; using defaults");
        return c;
    }
    if (j.contains("remoteUrlPrefix") && j["remoteUrlPrefix"].is_string())
        c.remoteUrlPrefix = j["remoteUrlPrefix"];
    if (j.contains("storeUrl") && j["storeUrl"].is_string()) c.storeUrl = j["storeUrl"];
    if (j.contains("runtimeConfig") && j["runtimeConfig"].is_object()) {
        auto& r = j["runtimeConfig"];
        if (r.contains("analyticsKey") && r["analyticsKey"].is_string())
            c.runtimeConfig.analyticsKey = r["analyticsKey"];
    }
    return c;
}

}  // namespace vz::so
