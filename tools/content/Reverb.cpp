/*
 * Sums each stereo frame to mono and runs it, per side, through eight parallel combs and then four
 * all-passes in series. The delay lines carry over between calls, so one instance must get one
 * stream's frames in order.
 */
#include "content/Reverb.h"

namespace vz::tools {

namespace {
// Delay lengths in frames at 44100 Hz, mutually prime-ish; the right side is spread by 23 frames.
const size_t COMB_LENGTHS[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const size_t ALLPASS_LENGTHS[4] = {556, 441, 341, 225};
const size_t SPREAD = 23;
}  // namespace

// Size 0..1 maps to feedback 0.7..0.98; it must stay below 1 or the tail would never die away.
Reverb::Reverb(float size, float damp) : feedback_(0.7f + 0.28f * size), damp_(0.05f + 0.5f * damp) {
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 8; ++i) combs_[c][i].line.assign(COMB_LENGTHS[i] + c * SPREAD, 0.0f);
        for (int i = 0; i < 4; ++i) allPasses_[c][i].line.assign(ALLPASS_LENGTHS[i] + c * SPREAD, 0.0f);
    }
}

void Reverb::process(float inLeft, float inRight, float& wetLeft, float& wetRight) {
    const float input = (inLeft + inRight) * 0.015f;
    float* out[2] = {&wetLeft, &wetRight};
    for (int c = 0; c < 2; ++c) {
        float acc = 0.0f;
        for (Comb& comb : combs_[c]) {
            const float y = comb.line[comb.pos];
            // One-pole low-pass inside the loop: highs fade faster than lows, and the weights sum
            // to 1, so it adds no gain.
            comb.store = y * (1.0f - damp_) + comb.store * damp_;
            comb.line[comb.pos] = input + comb.store * feedback_;
            if (++comb.pos == comb.line.size()) comb.pos = 0;
            acc += y;
        }
        for (AllPass& ap : allPasses_[c]) {
            const float buffered = ap.line[ap.pos];
            // Must run before acc is overwritten, as the line stores this stage's input.
            ap.line[ap.pos] = acc + buffered * 0.5f;
            acc = buffered - acc;
            if (++ap.pos == ap.line.size()) ap.pos = 0;
        }
        *out[c] = acc;
    }
}

}  // namespace vz::tools
