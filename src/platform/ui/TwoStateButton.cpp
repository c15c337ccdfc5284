/*
 * Stores an on or off state and pushes the matching sprite and colours onto an image and a caption
 * through show(). Waking only fills in null pointers and draws nothing, so the look stays as built
 * until setOn() or setOff() is called.
 */
#include "platform/ui/TwoStateButton.h"

#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

namespace vz::platform {

void TwoStateButton::awake() {
    if (!imgButton) imgButton = node().getComponentInChildren<UIImage>(true);
    if (!selfButton) selfButton = node().getComponent<Button>();
}

void TwoStateButton::setOn() {
    state = true;
    show(true);
}

void TwoStateButton::setOff() {
    state = false;
    show(false);
}

void TwoStateButton::show(bool on) {
    if (imgButton) {
        const ImagePtr& img = on ? onSprite : offSprite;
        // A missing sprite leaves the current image in place.
        if (img) imgButton->image = img;
        if (tint) imgButton->color = on ? onColor : offColor;
    }
    if (caption) caption->color = on ? onCaptionColor : offCaptionColor;
}

}  // namespace vz::platform
