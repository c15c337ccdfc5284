#pragma once
// pack.json: the fields of a pack's content and, per group, the manifest paths of its loops and
// tile images (entry i of audioClips and of sprites belong to pattern i).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace vz::platform {

class ContentManifest;

class PackContentDescriptor {
public:
    struct Group {
        std::string assetName;  // the group's identity
        std::string groupName;  // display name
        std::string mark;
        std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
        std::vector<std::string> audioClips;
        std::vector<std::string> sprites;
    };

    // Fails, saying why, unless the document is well formed: format 1, non-empty asset names,
    // barLength and barSamples above 0, four finite colour components, safe paths, as many
    // sprites as audioClips in each group.
    static Result<PackContentDescriptor> parse(std::string_view text);

    // Empty when every file named here is listed in `manifest` and the asset name is the
    // manifest's key; otherwise what is wrong.
    std::string mismatchWith(const ContentManifest& manifest) const;

    std::string assetName;
    int32_t tempo = 150;
    int32_t barLength = 1600;
    int32_t barSamples = 0;
    std::vector<std::string> tutorialMarks;
    std::vector<Group> groups;
};

}  // namespace vz::platform
