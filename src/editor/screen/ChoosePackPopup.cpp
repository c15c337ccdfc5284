#include "editor/screen/ChoosePackPopup.h"

#include "editor/screen/TrackListEditorMB.h"
#include "packs/PackBox.h"
#include "packs/PackInfoWidget.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIPopup.h"

namespace vz {

so::PackBox* ChoosePackPopup::box() const {
    if (packBox) return packBox;
    return comp::TrackListEditorMB::I ? comp::TrackListEditorMB::I->packChoice().packBox : nullptr;
}

void ChoosePackPopup::awake() {
    if (so::PackBox* b = box()) packInfoWidgets.reserve(b->packInfos.size());
}

void ChoosePackPopup::start() {
    so::PackBox* b = box();
    if (!b || !cardTemplate) return;
    for (auto& info : b->packInfos) {
        auto* card = cardTemplate(container ? container : &node());
        if (!card) continue;
        // The number of cards already made is the next card's index, so a null from the factory
        // leaves no gap. With a spacing of 200 the third card gets 400 added to its x, and three
        // cards make the content 600 wide.
        if (cardSpacing > 0)
            card->node().rect.anchoredPosition.x += cardSpacing * static_cast<float>(packInfoWidgets.size());
        card->setPackInfo(info.get());
        packInfoWidgets.push_back(card);
    }
    if (scroll && cardSpacing > 0)
        scroll->setContentSize(
            {cardSpacing * static_cast<float>(packInfoWidgets.size()), scroll->viewportSize().y});
}

void ChoosePackPopup::turnInteractiveOff() {
    for (auto* card : packInfoWidgets)
        if (card->button) card->button->setInteractable(false);
    if (uiPopup) uiPopup->hide();
}

}  // namespace vz
