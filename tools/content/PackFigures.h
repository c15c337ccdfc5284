#pragma once
// The figures the builder's rules are checked against, measured the same way on the loops it
// rendered and on the files it shipped (decoded): per loop true peak, loudness, stereo image and
// seam; per pack the dense arrangement's true peak, the random fills and the loudness spread of
// every group.
#include <cstdint>
#include <string>
#include <vector>

#include "content/FillChecker.h"
#include "content/LoopAnalyzer.h"
#include "content/PackChecker.h"
#include "content/StereoImage.h"

namespace vz::tools {

class PackFigures {
public:
    struct Loop {
        float truePeak = 0;  // linear
        double lufs = 0;     // integrated loudness as it repeats
        StereoImage::Figures image;
        LoopAnalyzer::Stats stats;
        float clickProminenceDb = 0;  // crackle loops: their clicks over the hiss after them
        double kickHz = 0;            // loops with kicks: the pitch of their bodies
        double kickOffSemitones = 0;  // from there to the nearest root or fifth of the key
    };
    // What the recipes say about the loops: which are vinyl crackle (their clicks are measured),
    // where the kicks start, and the pack's key they are tuned to.
    struct Marks {
        std::vector<std::vector<bool>> crackle;
        std::vector<std::vector<std::vector<size_t>>> kickOnsets;
        std::vector<std::vector<double>> kickVoiceHz;  // the pitch each loop's kick is tuned to alone
        std::string key;
    };
    struct Figures {
        std::vector<std::vector<Loop>> loops;
        float densePeak = 0;  // linear, true peak of the given dense arrangement
        FillChecker::Result fills;
        std::vector<double> spreadLu;  // per group: loudest loop minus quietest
        // Worst of the pack: the loudest loop, the widest spread, the most negative
        // correlation and the largest mono loss.
        float loudestLoop = 0;
        double widestSpreadLu = 0;
        float lowestCorrelation = 1;
        float largestMonoLossDb = 0;
        int clicks = 0;                     // seams that jump
        float lowestClickProminenceDb = 0;  // of the crackle loops (0: none)
        double worstKickOffSemitones = 0;   // signed, the furthest from the key of all kicks
    };

    // `fills` random fills (0: none) seeded with `fillSeed`.
    static Figures measure(const PackChecker::Groups& groups, const PackChecker::Arrangement& dense,
                           size_t barFrames, uint64_t fillSeed, unsigned threads, const Marks& marks,
                           int fills = FillChecker::FILLS);
};

}  // namespace vz::tools
