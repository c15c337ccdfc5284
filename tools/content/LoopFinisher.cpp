#include "content/LoopFinisher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "content/EffectChain.h"
#include "content/LoopAnalyzer.h"
#include "content/StereoImage.h"
#include "content/TransientMeter.h"

namespace vz::tools {

float LoopFinisher::crestTargetDb(const GroupRecipe& group) {
    if (group.crestDb > 0) return group.crestDb;
    if (!group.speechVoice.empty()) return VOICE_CREST_DB;
    return group.isRhythm() ? RHYTHM_CREST_DB : OTHER_CREST_DB;
}

float LoopFinisher::crestDb(const StereoBuffer& loop) {
    const float level = loop.gatedRms();
    const float peak = loop.peak();
    if (level <= 0 || peak <= 0) return 0;
    return LoopAnalyzer::toDb(peak) - LoopAnalyzer::toDb(level);
}

bool LoopFinisher::finish(StereoBuffer& loop, const GroupRecipe& group, const LoopRecipe& recipe,
                          size_t barFrames, std::string& error, Figures* figures) {
    if (loop.empty()) return true;
    // The presets come mono-safe from the synth; what the effects widened (delays, rooms, width)
    // is narrowed here where its mono sum would lose too much.
    StereoImage::makeMonoSafe(loop, MONO_LOSS_DB);
    // Loops without notes (drums, crackle, noise) are hits: a limiter with a short release takes
    // their attacks and leaves the bodies, which flattens them, so they get a little of it at
    // most and their level is set by gain. Notes get one pass with a long release, which keeps a
    // pad's swell a swell.
    const bool hits = recipe.notes.empty();
    const char* release = hits ? HIT_RELEASE_MS : NOTE_RELEASE_MS;
    const float over = crestDb(loop) - crestTargetDb(group);
    const float take = hits ? std::min(over, HIT_MAX_LIMIT_DB) : std::min(over, 20.0f);
    if (take > 0.25f) {
        const StereoBuffer before = hits && figures != nullptr ? loop : StereoBuffer();
        char db[32];
        std::snprintf(db, sizeof db, "%.2f", static_cast<double>(take));
        if (!EffectChain::apply(loop, {{"limit", {db, release}, group.line}}, barFrames, error)) return false;
        if (!before.empty()) figures->attackLossDb = TransientMeter::attackLossDb(before, loop);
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
