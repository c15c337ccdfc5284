#pragma once
// The shipped configuration asset (assets/config.json).
#include <string>

#include "shell/RuntimeConfig.h"

namespace vz::so {

struct AppConfig {
    RuntimeConfig runtimeConfig;
    // Content server base URL, path ending in "remote/".
    std::string remoteUrlPrefix;
    // The app's store page.
    std::string storeUrl;

    // Reads `path`; missing keys keep their defaults, a bad file is logged and gives defaults.
    static AppConfig load(const std::string& path);
};

}  // namespace vz::so
