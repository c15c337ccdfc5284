#pragma once
// What the builder and the inspector measure on a loop: level, clipping, the seam where the loop
// meets its own start, and where its energy sits in the spectrum.
#include <string>

#include "content/StereoBuffer.h"

namespace vz::tools {

class LoopAnalyzer {
public:
    struct Stats {
        float peak = 0;       // linear
        float rms = 0;        // linear, whole loop
        float gatedRms = 0;   // linear, the parts that sound
        float seamStep = 0;   // largest sample jump from the last frame to the first
        float localStep = 0;  // largest sample-to-sample step near the seam, seam excluded
        bool click = false;   // the seam jumps clearly more than the signal moves around it
        // Share of the energy below 150 Hz, 150–800 Hz, 800 Hz–4 kHz and above 4 kHz.
        float bands[4] = {0, 0, 0, 0};
        float centroidHz = 0;
        // Loudest of the last 1 ms: a loop followed by an empty cell stops there, and clicks if
        // it is loud. And the mean of the samples (DC), which only eats headroom.
        float endPeak = 0;
        float dc = 0;
    };

    // `spectrum` false leaves the bands and centroid out (the costly part).
    static Stats analyze(const StereoBuffer& loop, bool spectrum = true);
    // Eases a clicking seam with 2 ms fades either side (a last resort; logged by the caller).
    static void declickSeam(StereoBuffer& loop);
    static float toDb(float linear);
    // "peak -3.1 dBFS  rms -17.9  lo 41% lm 22% hm 30% hi 7%  centroid 1234 Hz  seam 0.002/0.004
    // end -62 dBFS  dc 0.0001"
    static std::string describe(const Stats& s);
};

}  // namespace vz::tools
