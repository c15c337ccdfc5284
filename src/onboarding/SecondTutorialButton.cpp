#include "onboarding/SecondTutorialButton.h"

#include "appcore/AnalyticsManager.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopupManager.h"

namespace vz {

using platform::Color;
using platform::Tweens;
using platform::UIImage;

void SecondTutorialButton::onEnable() {
    if (button) whileEnabled(button->onClick.connect([this] { showTutorialDialog(); }));
    render();
}

void SecondTutorialButton::render() {
    if (completeImage) completeImage->node().setActive(false);
}

void SecondTutorialButton::showTutorialDialog() {
    if (notifyImage) notifyImage->setActive(false);
    platform::PopupManager::showPopup(kTaskPopup);
}

void SecondTutorialButton::renderComplete() {
    completing_ = true;
    if (notifyImage) notifyImage->setActive(false);
    if (completeImage) completeImage->node().setActive(true);
    // Keeps taps from opening the task popup while the button is on its way out.
    if (button) button->setInteractable(false);
    // The tweens die with the node they change.
    const platform::NodeRef ref(&node());
    auto alive = [ref] { return static_cast<bool>(ref); };
    if (buttonImage) {
        UIImage* img = buttonImage;
        // Waits 2 s, fades for 1 s and destroys the node 0.5 s later, about 3.5 s after
        // completion. The mark's fade below uses the same delay and length so that both images
        // vanish together.
        Tweens::fadeAlpha([img] { return img->color; }, [img](Color c) { img->color = c; }, 0, 1.0f)
            .setDelay(2.0f)
            .setAlive(alive)
            .onComplete([ref, alive] {
                Tweens::delayedCall(0.5f, [ref] {
                    if (ref) ref->destroy();
                }).setAlive(alive);
            });
    }
    if (completeImage) {
        UIImage* mark = completeImage;
        Tweens::fadeAlpha([mark] { return mark->color; }, [mark](Color c) { mark->color = c; }, 0, 1.0f)
            .setDelay(2.0f)
            .setAlive(alive);
    }
    AnalyticsManager::LogTutorialStep2();
}

}  // namespace vz
