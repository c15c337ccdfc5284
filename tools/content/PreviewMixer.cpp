/*
 * Builds a short arrangement from a pack's rendered loops and then sets its loudness in place. mix
 * takes the length from previewBars and its split from sections, gives each group a role from its
 * key, and lets the role decide which loop sounds in which section before summing everything into
 * one buffer. level is a separate step for the caller to run on that buffer; it repeats gain and
 * limiting in rounds, because each changes what the other needs.
 */
#include "content/PreviewMixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/EffectChain.h"
#include "content/LoopAnalyzer.h"
#include "content/LoudnessMeter.h"

namespace vz::tools {

namespace {

enum class Role { Rhythm, Bass, Bed, Other };

// Looks for substrings, and the first test that hits wins, so the order decides mixed keys:
// "keybass" is Bass, not Bed, though it contains "key".
Role roleOf(const std::string& key) {
    auto has = [&](const char* s) { return key.find(s) != std::string::npos; };
    if (has("drum") || has("perc")) return Role::Rhythm;
    if (has("bass") || has("808")) return Role::Bass;
    if (has("pad") || has("key") || has("chord") || has("piano")) return Role::Bed;
    return Role::Other;
}

}  // namespace

int PreviewMixer::previewBars(int barLengthMs) {
    // At 2000 ms a bar, 4 and 6 bars last 8 and 12 s, so the result is 8 bars (16 s). A bar of at
    // least 1 ms lets the loop end.
    const int bar = std::max(1, barLengthMs);
    int bars = 4;
    while (bars * bar < MIN_SECONDS * 1000) bars += 2;
    return bars;
}

std::array<int, 4> PreviewMixer::sections(int bars) {
    // Two-bar steps where there are enough bars (two-bar loops then start with their first bar),
    // and whatever is left goes to the last section, the fullest.
    const int unit = bars >= 8 ? 2 : 1;
    const int units = bars / unit;
    std::array<int, 4> out{};
    for (int s = 0; s < 4; ++s) out[static_cast<size_t>(s)] = units / 4 * unit;
    int left = bars - out[0] * 4;
    // Leftover steps go to the last section first, then backwards: 10 bars give 2, 2, 2, 4 and 14
    // give 2, 4, 4, 4; 6 bars, in one-bar steps, give 1, 1, 2, 2.
    for (int s = 3; left > 0; s = s == 0 ? 3 : s - 1) {
        const int add = std::min(left, unit);
        out[static_cast<size_t>(s)] += add;
        left -= add;
    }
    return out;
}

StereoBuffer PreviewMixer::mix(const PackRecipe& pack, const std::vector<std::vector<StereoBuffer>>& loops) {
    const size_t bar = static_cast<size_t>(pack.barFrames());
    const int bars = previewBars(pack.barLengthMs());
    const std::array<int, 4> lengths = sections(bars);
    std::array<int, 5> starts{0, 0, 0, 0, 0};
    for (size_t s = 0; s < 4; ++s) starts[s + 1] = starts[s] + lengths[s];
    StereoBuffer out(bar * static_cast<size_t>(bars));
    const size_t fade = StereoBuffer::RATE / 200;
    bool anyBed = false;
    for (const GroupRecipe& g : pack.groups) anyBed = anyBed || roleOf(g.key) == Role::Bed;

    for (size_t g = 0; g < loops.size() && g < pack.groups.size(); ++g) {
        if (loops[g].empty()) continue;
        const Role role = roleOf(pack.groups[g].key);
        // Which loop plays in each of the four sections (-1: silent).
        int choice[4];
        // Without a Bed group nothing would sound in the first section, so the last group opens
        // instead.
        const bool intro = role == Role::Bed || (!anyBed && g == loops.size() - 1);
        choice[0] = intro ? 0 : -1;
        choice[1] = (intro || role == Role::Rhythm || role == Role::Bass) ? 0 : -1;
        choice[2] = loops[g].size() > 1 ? 1 : 0;
        choice[3] = 0;
        size_t phaseStart = 0;
        for (int s = 0; s < 4; ++s) {
            if (choice[s] < 0) continue;
            const size_t from = static_cast<size_t>(starts[static_cast<size_t>(s)]) * bar;
            const size_t to = static_cast<size_t>(starts[static_cast<size_t>(s) + 1]) * bar;
            // A loop carried over from the section before keeps its phase and gets no fade, so it
            // runs through the boundary unbroken. A drum group with two loops plays -1, 0, 1, 0
            // and fades at each change; with one loop it plays -1, 0, 0, 0 as a single run.
            const bool continues = s > 0 && choice[s - 1] == choice[s];
            if (!continues) phaseStart = from;
            const bool stopsAfter = s < 3 && choice[s + 1] != choice[s];
            const StereoBuffer& clip = loops[g][static_cast<size_t>(choice[s])];
            for (size_t i = from; i < to; ++i) {
                const size_t j = (i - phaseStart) % clip.frames();
                float gain = 1.0f;
                if (!continues && i - from < fade) gain = static_cast<float>(i - from) / fade;
                if (stopsAfter && to - i <= fade)
                    gain = std::min(gain, static_cast<float>(to - i - 1) / fade);
                out.left(i) += clip.left(j) * gain;
                out.right(i) += clip.right(j) * gain;
            }
        }
    }
    // Fade the last section's final bar (or two seconds, whichever is longer) to silence.
    const size_t tail = std::min(out.frames(), std::max(bar, static_cast<size_t>(StereoBuffer::RATE * 2)));
    for (size_t k = 0; k < tail; ++k) {
        // k counts back from the end: the last frame gets 0, and half-way through the tail the
        // squared gain is 0.25.
        const float g = static_cast<float>(k) / static_cast<float>(tail);
        const size_t i = out.frames() - 1 - k;
        out.left(i) *= g * g;
        out.right(i) *= g * g;
    }
    return out;
}

PreviewMixer::Levelled PreviewMixer::level(StereoBuffer& preview, double targetLufs, float ceilingDb,
                                           float maxLimitDb) {
    Levelled r;
    r.lufsBefore = LoudnessMeter::integratedLufs(preview);
    // Silence has no finite loudness, and the gain worked out from it would not be finite either,
    // so the buffer is left as it is.
    if (!std::isfinite(r.lufsBefore)) {
        r.lufs = r.lufsBefore;
        return r;
    }
    const float ceiling = std::pow(10.0f, ceilingDb / 20.0f);
    // Gain to the target, then the limiter takes the peaks the gain pushed over the ceiling; the
    // limiter costs a little loudness, which the second round makes up.
    for (int round = 0; round < 3; ++round) {
        const double lufs = LoudnessMeter::integratedLufs(preview);
        preview.scale(static_cast<float>(std::pow(10.0, (targetLufs - lufs) / 20.0)));
        const float over = LoopAnalyzer::toDb(preview.peak()) - ceilingDb;
        if (over > 0) {
            // limitedDb adds up over the rounds, so maxLimitDb caps the total. With 4 dB over and
            // 3 dB allowed, the limiter is asked for 3 and the scaling below takes the rest, which
            // leaves the loudness short of the target.
            const float take = std::min(over + 0.05f, maxLimitDb - r.limitedDb);
            if (take > 0.01f) {
                std::string error;
                EffectChain::apply(preview, {{"limit", {std::to_string(take)}, 0}}, preview.frames(), error);
                r.limitedDb += take;
            }
        }
        if (preview.peak() > ceiling) preview.scale(ceiling / preview.peak());
    }
    r.lufs = LoudnessMeter::integratedLufs(preview);
    return r;
}

}  // namespace vz::tools
