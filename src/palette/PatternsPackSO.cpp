/*
 * Builds a pack's content object from loaded catalogue data: the pack fields are copied first,
 * then one new group is made per catalogue group, in the same order.
 */
#include "palette/PatternsPackSO.h"

#include "platform/content/PackContentData.h"

namespace orlenti::Vesmira::Packs {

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
        // The group takes its pack name from the pack's asset name, so groups of one pack share
        // it.
        group->packName = data.assetName;
        group->groupName = g.groupName;
        group->mark = g.mark;
        group->color = {g.color[0], g.color[1], g.color[2], g.color[3]};
        group->audioClips = g.audioClips;
        group->sprites = g.sprites;
        pack->groups.push_back(std::move(group));
    }
    return pack;
}

}  // namespace orlenti::Vesmira::Packs
