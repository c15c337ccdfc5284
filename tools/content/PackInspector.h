#pragma once
// `vesmira-content inspect`: reads a built pack back the way the app will (pack.json, manifest,
// Ogg loops) and measures it: every loop decodes at 44100 Hz stereo and lasts whole bars, the
// manifest matches the files, and per loop the peak, level, seam and spectrum. It can write the
// pack's full mix (every group's first loop together) to a WAV file to listen to.
#include <filesystem>
#include <string>
#include <vector>

#include "content/LoopAnalyzer.h"

namespace vz::tools {

class PackInspector {
public:
    struct Loop {
        std::string group;
        std::string path;
        long long frames = 0;
        double bars = 0;
        LoopAnalyzer::Stats stats;
    };
    struct Report {
        bool ok = false;
        std::vector<std::string> problems;
        std::vector<Loop> loops;
        LoopAnalyzer::Stats mix;  // first loops together
        int barSamples = 0;
    };

    // `packDir` is remote/packs/<packName>; `mixWav` (the full mix) and `picture` (spectrograms of
    // each group's first loop and of the full mix, top to bottom) are written unless empty.
    static Report inspect(const std::filesystem::path& packDir, const std::filesystem::path& mixWav,
                          const std::filesystem::path& picture = {});
    static std::vector<std::string> describe(const Report& report);
};

}  // namespace vz::tools
