#pragma once
// Brings the app up on an engine backend: data directory, stored preferences, configuration,
// localisation, fonts, input wiring, then the loader scene.
#include <string>

#include "platform/mic/headless/HeadlessMicBackend.h"
#include "shell/AppConfig.h"

namespace vz::scenes {

struct LaunchOptions {
    bool headless = false;
    std::string dataDir;     // empty: the default data directory
    std::string contentUrl;  // empty: the configuration's content server
    std::string assetsDir;   // empty: "assets" beside the executable
    std::string packsDir;    // the content build's app/ folder (catalogue of packs); empty: default
    int width = 540, height = 960;
    // The microphone: with micGiven, the headless microphone hearing `mic` (a file, the app's
    // own sound looped back, or none); otherwise the sound card's, or a quiet tone when headless.
    bool micGiven = false;
    platform::HeadlessMicSource mic;
};

class AppLauncher {
public:
    // False (logged) when the backend cannot start.
    static bool launch(const LaunchOptions& opt);
    static so::AppConfig& config();
    // Folder of the shipped pack catalogue (packbox.json and covers).
    static const std::string& packsDir();
};

}  // namespace vz::scenes
