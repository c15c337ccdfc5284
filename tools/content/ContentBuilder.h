#pragma once
// `vesmira-content build`: recipes in, the server folder (DIR/remote) and the app's catalogue
// (DIR/app) out. Renders every loop on a few threads, levels each pack, writes Ogg loops, tiles,
// covers, previews and the JSON files, then swaps the new folders in place of the old ones.
#include <filesystem>
#include <string>
#include <vector>

#include "content/PackRecipe.h"

namespace vz::tools {

class ContentBuilder {
public:
    struct Options {
        std::filesystem::path recipes;
        std::filesystem::path out;
        bool small = false;
        unsigned jobs = 0;  // 0: one per core it may use, at most eight
        std::filesystem::path soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
        std::filesystem::path drumKits = "/usr/share/hydrogen/data/drumkits";
        std::filesystem::path fonts = "/usr/share/fonts/opentype/inter";
        std::string appVersion;   // written to android.ver
        double oggQuality = 0.5;  // Vorbis VBR quality 0..1
        int previewKbps = 128;
        bool verbose = false;
    };

    struct Summary {
        int packs = 0;
        int loops = 0;
        double audioSeconds = 0;
        double renderSeconds = 0;
        double checkSeconds = 0;  // near copies, levelling, seams
        double encodeSeconds = 0;
        double shippedCheckSeconds = 0;  // decoding the shipped loops and checking them again
        double totalSeconds = 0;
        unsigned long long remoteBytes = 0;
        int declickedLoops = 0;
        std::vector<std::string> lines;  // one per pack, and per loop when verbose
    };

    explicit ContentBuilder(Options options);

    // False (with error()) on any failure; the previous output, if any, is then left as it was.
    bool run();
    const std::string& error() const { return error_; }
    const Summary& summary() const { return summary_; }

    // Every *.recipe of a folder, parsed and checked, sorted by file name.
    static bool loadRecipes(const std::filesystem::path& dir, std::vector<PackRecipe>& out,
                            std::string& error);

private:
    bool prepareOutput(std::filesystem::path& staging);
    bool swapIn(const std::filesystem::path& staging);

    Options options_;
    Summary summary_;
    std::string error_;
};

}  // namespace vz::tools
