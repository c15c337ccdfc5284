#pragma once
// A time read-out written by its owner (the my-tracks list: a track's length or playback
// position) as "mm:ss". Negative times read as 0; the text is touched only when it changes.
// Main thread only.
#include "platform/scene/Component.h"

namespace vz::platform {
class UIText;
}

namespace vz {

class TimeIndicator : public platform::Component {
public:
    // Null: the text on this node, found when the component wakes.
    platform::UIText* label = nullptr;

    double time() const { return _time; }
    void setTime(double value);

    void awake() override;

private:
    double _time = 0;
};

}  // namespace vz
