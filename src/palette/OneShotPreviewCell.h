#pragma once
// What the one-shot preview needs of a palette pattern cell (the palette's pattern cell
// implements it): the pattern it shows and its three level bars, UI nodes whose height the
// preview animates and which it shows while the animation runs.
#include "palette/AudioPatternSO.h"

namespace vz::platform {
class Node;
}

namespace orlenti::Vesmira::comp::TrackList {

class OneShotPreviewCell {
public:
    virtual ~OneShotPreviewCell() = default;
    virtual const Packs::AudioPatternSOPtr& audioPatternSO() const = 0;

    vz::platform::Node* indicator1 = nullptr;
    vz::platform::Node* indicator2 = nullptr;
    vz::platform::Node* indicator3 = nullptr;
};

}  // namespace orlenti::Vesmira::comp::TrackList
