#pragma once
// The busy view's component: spinner, progress from BusyProgress, waiting message.
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Node;
class UIText;
}  // namespace vz::platform

namespace vz::comp {

class BusyViewLocker : public platform::Component {
public:
    platform::Node* loadingIndicator = nullptr;
    // Progress bar fill and its percentage text.
    platform::Node* progressor = nullptr;
    platform::UIText* progressorText = nullptr;
    platform::Node* progressLabel = nullptr;
    platform::Node* waitingInfoLabel = nullptr;
    float progress = 0;

    void setProgress(float progress);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    platform::HandlerId handler_ = 0;
};

}  // namespace vz::comp
