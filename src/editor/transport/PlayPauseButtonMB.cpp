/*
 * Swaps the image on one button between the play and the pause picture; without a button, awake
 * and both render calls do nothing.
 */
#include "editor/transport/PlayPauseButtonMB.h"

#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

namespace vz::comp {

void PlayPauseButtonMB::awake() {
    if (!myButton) myButton = node().getComponent<platform::Button>();
}

void PlayPauseButtonMB::renderPlaySprite() {
    if (myButton) myButton->setImage(playSprite);
}

void PlayPauseButtonMB::renderPauseSprite() {
    if (myButton) myButton->setImage(pauseSprite);
}

}  // namespace vz::comp
