#pragma once
// A pack's content: its groups in palette order and its timing. Made fresh from the catalogue's
// loaded data each time the pack is loaded, with `notLoaded` true until pack preparation has
// completed. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "palette/PatternsGroupSO.h"

namespace vz::platform {
struct PackContentData;
}

namespace orlenti::Vesmira::Packs {

class PatternsPackSO {
public:
    std::string assetName;  // equals the descriptor's packName
    std::vector<PatternsGroupSOPtr> groups;
    int32_t tempo = 150;       // beats per minute; informational
    int32_t barLength = 1600;  // one bar (one grid column) in milliseconds
    int32_t barSamples = 0;    // one bar in sample frames per channel
    std::vector<std::string> tutorialMarks;
    // True until the pack preparation has completed; consumers wait for it to become false.
    bool notLoaded = true;

    float barLengthSec() const { return static_cast<float>(barLength) / 1000.0f; }

    // A new content object over `data`: the clips and images are shared, not copied; every group
    // starts with an empty pattern list.
    static std::shared_ptr<PatternsPackSO> fromContent(const vz::platform::PackContentData& data);
};

using PatternsPackSOPtr = std::shared_ptr<PatternsPackSO>;

}  // namespace orlenti::Vesmira::Packs
