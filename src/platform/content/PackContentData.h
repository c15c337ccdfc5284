#pragma once
// A pack's content as the catalogue loads it: the fields of pack.json with every loop decoded to
// an AudioClip and every tile image decoded to CPU pixels (textures are made on the main thread
// when first drawn). The app turns this into its pack content object.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/render/Image.h"

namespace vz::platform {

struct PackContentData {
    struct Group {
        std::string assetName;  // the group's identity
        std::string groupName;  // display name
        std::string mark;
        std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
        // Parallel lists, one entry per pattern. A file named twice is decoded once and shared.
        std::vector<std::shared_ptr<const AudioClip>> audioClips;
        std::vector<std::shared_ptr<Image>> sprites;
    };

    std::string assetName;  // equals the catalogue key
    int32_t tempo = 150;
    int32_t barLength = 1600;
    int32_t barSamples = 0;
    std::vector<std::string> tutorialMarks;
    std::vector<Group> groups;

    // Bytes of the distinct clips as 16-bit PCM, and as held (compact clips take less).
    int64_t pcmBytes() const;
    int64_t heldBytes() const;
};

}  // namespace vz::platform
