#pragma once
// The busy view's component: spinner, progress from BusyProgress, waiting message. It takes
// every touch from the moment it is shown, but draws nothing during a short grace period (a
// lookup before a dialog, a quick switch), so that a brief wait does not flash a spinner over
// the screen just before what follows it, then fades in; a wait the app explains (the waiting
// message) shows at once. Its spinner, message and progress are never drawn while a popup is up.
// A wait on the network that has lasted BusyLocker::kOfferCancelAfterSec shows a Cancel button.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Node;
class UIImage;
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
    // Shown during a long wait on the network; its click asks the waiter to give up.
    platform::Node* cancelButton = nullptr;
    float progress = 0;
    // Seconds shown before anything is drawn (unscaled time).
    float revealDelay = 0.4f;

    void setProgress(float progress);

    void onEnable() override;
    void awake() override;
    void update() override;
    void lateUpdate() override;
    // Whether the view draws anything now (its scrim, and the spinner unless a popup is up).
    bool revealed() const { return revealed_; }
    bool spinnerDrawn() const;
    bool cancelOffered() const;

private:
    void applyLook();

    platform::UIImage* scrim_ = nullptr;
    platform::Color scrimColor_{};
    float shownFor_ = 0, revealedAt_ = 0, networkFor_ = 0;
    bool revealed_ = false;
    bool progressSet_ = false;
};

}  // namespace vz::comp
