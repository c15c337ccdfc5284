#pragma once
// A small Schroeder-Moorer room (eight damped combs and four all-passes per side) for the sources
// that do not pass through the soundfont synth's own reverb: sampled drums and generated noise.
#include <cstddef>
#include <vector>

namespace vz::tools {

class Reverb {
public:
    // size 0..1 (longer tail), damp 0..1 (darker tail).
    Reverb(float size, float damp);
    // Returns the wet signal for one input frame.
    void process(float inLeft, float inRight, float& wetLeft, float& wetRight);

private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> line;
        size_t pos = 0;
    };
    float feedback_;
    float damp_;
    Comb combs_[2][8];
    AllPass allPasses_[2][4];
};

}  // namespace vz::tools
