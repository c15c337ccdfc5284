#include "palette/PatternsPackSO.h"

#include <algorithm>
#include <cmath>

#include "platform/content/PackContentData.h"

namespace orlenti::Vesmira::Packs {

namespace {
using vz::platform::Color;

bool alike(const Color& a, const Color& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) < 0.06f;
}
// `c` with its hue turned by `degrees`, its saturation and brightness kept.
Color turned(const Color& c, float degrees) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    float h = 0;
    if (d > 0) {
        if (mx == c.r)
            h = 60 * std::fmod((c.g - c.b) / d, 6.f);
        else if (mx == c.g)
            h = 60 * ((c.b - c.r) / d + 2);
        else
            h = 60 * ((c.r - c.g) / d + 4);
    }
    h = std::fmod(h + degrees + 720, 360.f);
    const float x = d * (1 - std::fabs(std::fmod(h / 60, 2.f) - 1));
    float r = 0, g = 0, b = 0;
    const int sector = static_cast<int>(h / 60) % 6;
    if (sector == 0) r = d, g = x;
    if (sector == 1) r = x, g = d;
    if (sector == 2) g = d, b = x;
    if (sector == 3) g = x, b = d;
    if (sector == 4) r = x, b = d;
    if (sector == 5) r = d, b = x;
    return {r + mn, g + mn, b + mn, c.a};
}
// The palette tells groups apart by colour: a group coloured like an earlier one of its pack
// (content built before its recipes said otherwise) gets its hue turned until it differs.
void keepColoursApart(std::vector<PatternsGroupSOPtr>& groups) {
    for (size_t i = 0; i < groups.size(); ++i) {
        Color& c = groups[i]->color;
        for (int turn = 0; turn < 12; ++turn) {
            const bool taken = std::any_of(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(i),
                                           [&](const PatternsGroupSOPtr& g) { return alike(g->color, c); });
            if (!taken) break;
            // A grey has no hue to turn: it is lightened or darkened instead.
            c = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.05f
                    ? turned(c, 137.5f)
                    : Color{std::fmod(c.r + 0.3f, 1.f), std::fmod(c.g + 0.3f, 1.f),
                            std::fmod(c.b + 0.3f, 1.f), c.a};
        }
    }
}
}  // namespace

std::shared_ptr<PatternsPackSO> PatternsPackSO::fromContent(const vz::platform::PackContentData& data) {
    auto pack = std::make_shared<PatternsPackSO>();
    pack->assetName = data.assetName;
    pack->tempo = data.tempo;
    pack->barLength = data.barLength;
    pack->barSamples = data.barSamples;
    pack->tutorialMarks = data.tutorialMarks;
    pack->groups.reserve(data.groups.size());
    for (const auto& g : data.groups) {
        auto group = std::make_shared<PatternsGroupSO>();
        group->assetName = g.assetName;
        group->packName = data.assetName;
        group->groupName = g.groupName;
        group->mark = g.mark;
        group->color = {g.color[0], g.color[1], g.color[2], g.color[3]};
        group->audioClips = g.audioClips;
        group->sprites = g.sprites;
        pack->groups.push_back(std::move(group));
    }
    keepColoursApart(pack->groups);
    return pack;
}

}  // namespace orlenti::Vesmira::Packs
