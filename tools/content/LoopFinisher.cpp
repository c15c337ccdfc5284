#include "content/LoopFinisher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "content/EffectChain.h"
#include "content/LoopAnalyzer.h"
#include "content/StereoImage.h"

namespace vz::tools {

float LoopFinisher::crestTargetDb(const GroupRecipe& group) {
    if (group.crestDb > 0) return group.crestDb;
    return group.isRhythm() ? RHYTHM_CREST_DB : OTHER_CREST_DB;
}

float LoopFinisher::crestDb(const StereoBuffer& loop) {
    const float level = loop.gatedRms();
    const float peak = loop.peak();
    if (level <= 0 || peak <= 0) return 0;
    return LoopAnalyzer::toDb(peak) - LoopAnalyzer::toDb(level);
}

bool LoopFinisher::finish(StereoBuffer& loop, const GroupRecipe& group, const LoopRecipe& recipe,
                          size_t barFrames, std::string& error) {
    if (loop.empty()) return true;
    // The presets come mono-safe from the synth; what the effects widened (delays, rooms, width)
    // is narrowed here where its mono sum would lose too much.
    StereoImage::makeMonoSafe(loop, MONO_LOSS_DB);
    // Loops without notes (drums, crackle, noise) are hits: limiting a hit lowers its level with its
    // peak, so the crest is measured again and the rest taken off, a few rounds, with a short
    // release that takes the attack and leaves the body. Notes get one pass with a long release,
    // which keeps a pad's swell a swell.
    const bool hits = recipe.notes.empty();
    const char* release = hits ? HIT_RELEASE_MS : NOTE_RELEASE_MS;
    const int rounds = hits ? 4 : 1;
    for (int round = 0; round < rounds; ++round) {
        const float over = crestDb(loop) - crestTargetDb(group);
        if (over <= 0.25f) break;
        char db[32];
        std::snprintf(db, sizeof db, "%.2f", static_cast<double>(std::min(over, 20.0f)));
        if (!EffectChain::apply(loop, {{"limit", {db, release}, group.line}}, barFrames, error)) return false;
        // Back to a working peak: the levels are set later, and a loop limited round after round
        // must not sink under the gate its level is measured with.
        if (loop.peak() > 0) loop.scale(0.5f / loop.peak());
    }
    // The high-pass after the limiter, whose moving gain on a lopsided wave leaves a little DC.
    if (!EffectChain::apply(loop,
                            {{"highpass", {std::to_string(static_cast<int>(HIGH_PASS_HZ))}, group.line}},
                            barFrames, error))
        return false;
    if (group.isRhythm()) {
        // A raised-cosine fade into the last frame, which is exactly zero, and a short rise from
        // zero at the start: the seam then joins silence to silence.
        const size_t n = loop.frames();
        const size_t out = std::min<size_t>(END_FADE_FRAMES, n / 4);
        for (size_t k = 0; k < out; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(out - 1);  // 0 at the end
            const float g = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * t));
            loop.left(n - 1 - k) *= g;
            loop.right(n - 1 - k) *= g;
        }
        const size_t in = std::min<size_t>(START_FADE_FRAMES, n / 4);
        for (size_t k = 0; k < in; ++k) {
            const float g = static_cast<float>(k) / static_cast<float>(in);
            loop.left(k) *= g;
            loop.right(k) *= g;
        }
    }
    return true;
}

}  // namespace vz::tools
