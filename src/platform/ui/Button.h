#pragma once
// A pressable UI element: pressed when a finger touches down on it (it is the topmost element
// taking touches there), clicked when that finger lifts still over it. Shrinks a little while
// pressed. Its look is the UIImage on its node (or `targetGraphic`): `setImage` swaps the
// picture, and a non-interactable button can be shown dimmed. A scroll area that takes the
// finger cancels the press, so dragging a list never clicks the card it started on.
// Main thread only.
#include <vector>

#include "platform/render/Image.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class Finger;
class UIImage;

class Button : public Component {
public:
    Signal<> onClick;
    // Fired on touch-down and release (press animations, hold-to-talk buttons); a cancelled
    // press fires onRelease too.
    Signal<> onPress, onRelease;
    bool interactable = true;
    float pressedScale = 0.95f;
    // Group alpha of the node while not interactable (1: no dimming).
    float disabledAlpha = 1;
    // The image showing the button; null: the UIImage on the button's node.
    UIImage* targetGraphic = nullptr;

    bool isPressed() const { return pressedFinger_ >= 0; }
    // Clicks as if tapped (keyboard, tests).
    void click();
    // Sets `interactable` and the dimmed look; a press in progress ends without a click.
    void setInteractable(bool on);
    UIImage* image() const;
    // Swaps the picture of the button's image.
    void setImage(ImagePtr img);
    // Ends a press in progress without a click.
    void cancelPress();
    // Cancels every press made by `finger` (scroll areas call it when they take the finger).
    static void cancelPressesBy(const Finger& finger);

    void onEnable() override;
    void onDisable() override;

private:
    void down(Finger& f);
    void up(Finger& f);
    bool over(const Finger& f) const;
    void applyLook();
    static std::vector<Button*>& pressed();

    int pressedFinger_ = -1;
    uint64_t pressedSerial_ = 0;
    bool dimmed_ = false;
};

}  // namespace vz::platform
