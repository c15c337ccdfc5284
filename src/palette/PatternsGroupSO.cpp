/*
 * Turns a group's parallel lists of clips and images into pattern objects. createPatternSO builds
 * one and can look up its database ID; createPatternsIfEmpty calls it for each clip and keeps the
 * results in the group.
 */
#include "palette/PatternsGroupSO.h"

#include "persistence/Pattern.h"
#include "platform/core/Log.h"

namespace orlenti::Vesmira::Packs {

using vz::platform::Log;

AudioPatternSOPtr PatternsGroupSO::createPatternSO(int numberInGroup, bool needID) const {
    // Both lists must cover the number: with 8 clips and 6 images, 5 is accepted and 6 is refused.
    if (numberInGroup < 0 || static_cast<size_t>(numberInGroup) >= audioClips.size() ||
        static_cast<size_t>(numberInGroup) >= sprites.size()) {
        Log::error("createPatternSO: pattern " + std::to_string(numberInGroup) +
                   " is out of range in group " + assetName + " (" + std::to_string(audioClips.size()) +
                   " loops)");
        return nullptr;
    }
    auto pattern = std::make_shared<AudioPatternSO>();
    pattern->audioClip = audioClips[static_cast<size_t>(numberInGroup)];
    pattern->sprite = sprites[static_cast<size_t>(numberInGroup)];
    pattern->numberInGroup = numberInGroup;
    pattern->groupName = assetName;
    pattern->patternMark = mark;
    pattern->packName = packName;
    if (needID) {
        // A missing row is only logged; the pattern is still returned, without an ID from the
        // database.
        if (auto row = vz::orm::Pattern::getPattern(packName, assetName, numberInGroup))
            pattern->patternID = row->ID;
        else
            Log::error("createPatternSO: no Pattern row for " + packName + "/" + assetName + "/" +
                       std::to_string(numberInGroup) + "; the pack was not prepared");
    }
    return pattern;
}

void PatternsGroupSO::createPatternsIfEmpty() {
    if (!patterns.empty()) return;
    for (size_t n = 0; n < audioClips.size(); ++n) {
        // Refused numbers are skipped, so 8 clips with 6 images leave 6 patterns.
        if (auto p = createPatternSO(static_cast<int>(n), true)) patterns.push_back(std::move(p));
    }
}

}  // namespace orlenti::Vesmira::Packs
