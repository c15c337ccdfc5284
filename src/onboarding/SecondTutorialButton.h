#pragma once
// The editor's task button of the tutorial's second step: a notice mark until the user looks at
// the task, a completion mark when it is done, then it fades out and goes. Main thread only.
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"
#include "platform/tween/Tween.h"

namespace vz::platform {
class Button;
class Node;
class UIImage;
}  // namespace vz::platform

namespace vz {

class SecondTutorialButton : public platform::Component {
public:
    static constexpr const char* kTaskPopup = "SecondTutorialDialog";

    platform::Button* button = nullptr;
    platform::UIImage* buttonImage = nullptr;  // faded out on completion
    platform::Node* notifyImage = nullptr;
    platform::UIImage* completeImage = nullptr;

    // Hides the completion mark.
    void render();
    void showTutorialDialog();
    void renderComplete();
    bool isCompleting() const { return completing_; }

    void onEnable() override;

private:
    bool completing_ = false;
};

}  // namespace vz
