#pragma once
// The tutorial's own little film, drawn by the app: a finger holds a loop in the palette, drags it
// onto a grid cell, lets go, then taps play and the play line runs. Loops until stopped. The
// parts are child nodes the scene builds; this moves them from the time since play().
#include "platform/scene/Component.h"

namespace vz::platform {
class Node;
class UIImage;
}  // namespace vz::platform

namespace vz {

class TutorialAnimation : public platform::Component {
public:
    static constexpr float kLoopSeconds = 4.0f;

    platform::Node* finger = nullptr;
    platform::Node* tile = nullptr;  // the loop being dragged
    platform::Node* paletteCell = nullptr;
    platform::Node* targetCell = nullptr;
    platform::Node* playButton = nullptr;
    platform::Node* playLine = nullptr;

    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the current loop.
    float loopTime() const;

    void update() override;

private:
    void pose(float t);
    bool playing_ = false;
    double startedAt_ = 0;
};

}  // namespace vz
