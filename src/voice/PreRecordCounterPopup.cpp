#include "voice/PreRecordCounterPopup.h"

#include <cmath>
#include <string>

#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void PreRecordCounterPopup::TimeoutProgressor::setCurrentValue(float v) {
    currentValue = v;
    if (bar) bar->setValue(maxValue > 0 ? v / maxValue : 0);
    // Rounds up, so 2.3 seconds left shows 3 and the count reaches 0 only at the very end.
    if (count) count->text = std::to_string(static_cast<int>(std::ceil(std::max(v, 0.0f))));
}

void PreRecordCounterPopup::onEnable() {
    if (cancelButton) whileEnabled(cancelButton->onClick.connect([this] { cancelButtonHandler(); }));
}

void PreRecordCounterPopup::cancelButtonHandler() {
    cancelActionHandler();
    closePopup();
}

void PreRecordCounterPopup::cancelActionHandler() {
    // Tested before cancelAction runs: a second press, or one at 1.0 second or less, closes the
    // popup without cancelling.
    if (cancelled || timeoutProgressor.currentValue <= 1.0f) return;
    cancelled = true;
    if (cancelButton) cancelButton->setInteractable(false);
    if (cancelAction) cancelAction();
}

void PreRecordCounterPopup::closePopup() {
    if (uiPopup) uiPopup->hide();
}

void PreRecordCounterPopup::hideInfo() {
    if (infoLabel) infoLabel->setActive(false);
}

std::string PreRecordCounterPopup::replaceText(int bar) {
    return "Recording replaces the voice row from bar " + std::to_string(bar);
}

void PreRecordCounterPopup::showReplaceFromBar(int bar) {
    if (!replaceLabel) return;
    replaceLabel->text = bar > 0 ? replaceText(bar) : std::string();
    replaceLabel->node().setActive(bar > 0);
}

void PreRecordCounterPopup::reset() {
    cancelled = false;
    showReplaceFromBar(0);
    if (cancelButton) cancelButton->setInteractable(true);
    if (infoLabel) infoLabel->setActive(true);
    timeoutProgressor.setCurrentValue(timeoutProgressor.maxValue);
}

}  // namespace vz
