#pragma once
// One group of a pack's content: a numbered series of loops with one tile image per loop. Its
// asset name is its identity (the groupName of its Pattern rows and of every pattern made from
// it); `groupName` is only the display name. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "palette/AudioPatternSO.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/render/Image.h"

namespace orlenti::Vesmira::Packs {

class PatternsGroupSO {
public:
    PatternsGroupSO() { patterns.reserve(10); }

    std::string assetName;  // identity
    // Asset name of the pack content holding this group (equals the pack's packName); patterns
    // made here belong to that pack.
    std::string packName;
    std::string groupName;  // display name
    std::string mark;       // short label, copied into each pattern's patternMark
    vz::platform::Color color;
    // Parallel lists: entry n is pattern n's loop and tile image.
    std::vector<std::shared_ptr<const vz::platform::AudioClip>> audioClips;
    std::vector<vz::platform::ImagePtr> sprites;
    // The palette's patterns, filled once by createPatternsIfEmpty; dropped with the content.
    std::vector<AudioPatternSOPtr> patterns;

    // A new pattern for loop `numberInGroup`; with `needID` its patternID is read from the
    // pattern's database row (which pack preparation entered before the content loaded).
    // Null and an error line when the number is outside the group's clips or images.
    AudioPatternSOPtr createPatternSO(int numberInGroup, bool needID) const;
    // Fills `patterns` with one pattern per clip, with IDs, unless it already holds any.
    void createPatternsIfEmpty();
};

using PatternsGroupSOPtr = std::shared_ptr<PatternsGroupSO>;

}  // namespace orlenti::Vesmira::Packs
