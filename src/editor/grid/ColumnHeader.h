#pragma once
// The numbered header of one grid column: a label over a background whose height sets how far
// the header hangs below the top bar. The label draws on the layer "Patterns", above resting
// tiles (the template puts it there).
#include "platform/scene/Component.h"

namespace vz::platform {
class SpriteRenderer;
class TextMesh;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {

class ColumnHeader : public vz::platform::Component {
public:
    vz::platform::TextMesh* label = nullptr;
    vz::platform::SpriteRenderer* backgroundImage = nullptr;

    // Full height of the background in world units.
    float backgroundHeight() const;
};

}  // namespace orlenti::Vesmira::comp::TrackList
