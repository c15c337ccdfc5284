#pragma once
// The first tutorial dialog: an animation that shows the gesture (hold a loop in the palette,
// drag it onto the grid, tap play) and one button, usable once the popup has finished showing.
// Main thread only.
#include <functional>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class Label;
class UIText;
class UIPopup;
}  // namespace vz::platform

namespace vz {

class TutorialAnimation;

class FirstTutorialDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "FirstTutorialDialog";

    platform::UIPopup* uiPopup = nullptr;  // null: the popup on this node
    std::function<void()> onCloseAction;
    platform::Label* infoLabelLoc = nullptr;
    platform::UIText* buttonLabelLoc = nullptr;
    platform::Button* step2Button = nullptr;
    int step = 0;
    TutorialAnimation* player = nullptr;

    void nextStep();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void onShown();
};

}  // namespace vz
