#pragma once
// The transport's play button look: the play image while paused or stopped, the pause image
// while playing. The grid switches it from the timeline player's events. Main thread only.
#include "platform/render/Image.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class Button;
}

namespace vz::comp {

class PlayPauseButtonMB : public platform::Component {
public:
    platform::ImagePtr playSprite, pauseSprite;
    // Null: the Button on this node, found when the component wakes.
    platform::Button* myButton = nullptr;

    void renderPlaySprite();
    void renderPauseSprite();

    void awake() override;
};

}  // namespace vz::comp
