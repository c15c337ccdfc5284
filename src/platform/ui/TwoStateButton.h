#pragma once
// An on/off button look driven by code: setOn shows `onSprite` (and the on colours), setOff the
// off ones. Clicks go to `selfButton`'s onClick, which others bind to; writing `state` alone
// does not change the look. Footer tabs, the loop switch and list play buttons use it.
// Main thread only.
#include "platform/core/Math.h"
#include "platform/render/Image.h"
#include "platform/scene/Component.h"

namespace vz::platform {

class Button;
class UIImage;
class UIText;

class TwoStateButton : public Component {
public:
    ImagePtr onSprite, offSprite;
    // The image switched; null: the UIImage on the node (found when the component wakes).
    UIImage* imgButton = nullptr;
    // The click control; null: the Button on the node.
    Button* selfButton = nullptr;
    bool state = false;
    // Optional tints of the image and of a caption.
    bool tint = false;
    Color onColor{1, 1, 1, 1}, offColor{1, 1, 1, 1};
    UIText* caption = nullptr;
    Color onCaptionColor{1, 1, 1, 1}, offCaptionColor{1, 1, 1, 1};

    void setOn();
    void setOff();

    void awake() override;

private:
    void show(bool on);
};

}  // namespace vz::platform
