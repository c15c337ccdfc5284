#include "content/PreviewMixer.h"

#include <algorithm>
#include <cmath>

namespace vz::tools {

namespace {

enum class Role { Rhythm, Bass, Bed, Other };

Role roleOf(const std::string& key) {
    auto has = [&](const char* s) { return key.find(s) != std::string::npos; };
    if (has("drum") || has("perc")) return Role::Rhythm;
    if (has("bass") || has("808")) return Role::Bass;
    if (has("pad") || has("key") || has("chord") || has("piano")) return Role::Bed;
    return Role::Other;
}

}  // namespace

int PreviewMixer::previewBars(int barLengthMs) {
    const double bars = 16000.0 / std::max(1, barLengthMs);
    return std::max(4, static_cast<int>(std::lround(bars / 4.0)) * 4);
}

StereoBuffer PreviewMixer::mix(const PackRecipe& pack, const std::vector<std::vector<StereoBuffer>>& loops) {
    const size_t bar = static_cast<size_t>(pack.barFrames());
    const int bars = previewBars(pack.barLengthMs());
    const int section = bars / 4;
    StereoBuffer out(bar * static_cast<size_t>(bars));
    const size_t fade = StereoBuffer::RATE / 200;
    bool anyBed = false;
    for (const GroupRecipe& g : pack.groups) anyBed = anyBed || roleOf(g.key) == Role::Bed;

    for (size_t g = 0; g < loops.size() && g < pack.groups.size(); ++g) {
        if (loops[g].empty()) continue;
        const Role role = roleOf(pack.groups[g].key);
        // Which loop plays in each of the four sections (-1: silent).
        int choice[4];
        const bool intro = role == Role::Bed || (!anyBed && g == loops.size() - 1);
        choice[0] = intro ? 0 : -1;
        choice[1] = (intro || role == Role::Rhythm || role == Role::Bass) ? 0 : -1;
        choice[2] = loops[g].size() > 1 ? 1 : 0;
        choice[3] = 0;
        size_t phaseStart = 0;
        for (int s = 0; s < 4; ++s) {
            if (choice[s] < 0) continue;
            const size_t from = static_cast<size_t>(s * section) * bar;
            const size_t to = static_cast<size_t>((s + 1) * section) * bar;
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
        const float g = static_cast<float>(k) / static_cast<float>(tail);
        const size_t i = out.frames() - 1 - k;
        out.left(i) *= g * g;
        out.right(i) *= g * g;
    }
    const float peak = out.peak();
    const float ceiling = std::pow(10.0f, -1.0f / 20.0f);
    if (peak > ceiling) out.scale(ceiling / peak);
    return out;
}

}  // namespace vz::tools
