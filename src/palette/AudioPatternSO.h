#pragma once
// One pattern as the palette and the grid use it: a loop, its tile image and its identity.
// Created at run time from a pack group, or for a voice recording. Tiles and palette cells
// share one object (shared_ptr); a voice tile's loop is replaced when its file loads.
// Main thread only.
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/render/Image.h"

namespace orlenti::Vesmira::Packs {

class AudioPatternSO {
public:
    std::shared_ptr<const vz::platform::AudioClip> audioClip;
    vz::platform::ImagePtr sprite;
    int patternID = 0;      // ID of its Pattern row; 0 until set
    std::string packName;   // the pack it belongs to; "VOICE" for a recording
    std::string groupName;  // asset name of its group; a recording's file name
    int numberInGroup = 0;  // from 0
    std::string patternMark;

    // The 1-based number as text ("1" for the first pattern).
    std::string numberInGroupText() const { return std::to_string(numberInGroup + 1); }
    // A voice pattern's file name: the same field as groupName.
    const std::string& fileName() const { return groupName; }
    void setFileName(std::string name) { groupName = std::move(name); }
};

using AudioPatternSOPtr = std::shared_ptr<AudioPatternSO>;

}  // namespace orlenti::Vesmira::Packs
