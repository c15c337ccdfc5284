#pragma once
// While a take records: how loud the microphone is (a bar filled by the last chunk's level) and
// how long the take runs ("0:07"), so the singer sees that the microphone hears them. Hidden at
// any other time. Main thread only.
#include <string>

#include "platform/scene/Component.h"

namespace vz::platform {
class Node;
class UIImage;
class UIText;
}  // namespace vz::platform

namespace vz::comp {

class RecordingMeter : public platform::Component {
public:
    platform::Node* panel = nullptr;         // shown while recording
    platform::UIImage* levelFill = nullptr;  // its fillAmount is the level
    platform::UIText* timeText = nullptr;

    // 0..1: the level drawn now (-54 dBFS and below is 0, full scale 1), quick up, slow down.
    float level() const { return level_; }
    // "m:ss" of `seconds`.
    static std::string elapsedText(double seconds);
    // The level of one chunk (RMS, in the 0..1 of the bar).
    static float levelOf(const float* samples, size_t count);

    void update() override;

private:
    float level_ = 0;
};

}  // namespace vz::comp
