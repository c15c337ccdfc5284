#include "scenes/ChoosePackPopupView.h"

#include "editor/screen/ChoosePackPopup.h"
#include "packs/PackInfoWidget.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIPopup.h"
#include "scenes/CatalogueView.h"
#include "scenes/Layout.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;

Node* ChoosePackPopupView::build(Node* popups) {
    Node* card = Widgets::dialog(popups, ChoosePackPopup::kClassName, "Choose a pack", "", 810);
    Node* root = card->parent();
    Node* area = Node::createUI("Cards", card);
    area->rect = RectTransform::stretch(40, 150, 40, 150);
    auto* scroll = area->addComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->horizontal = true;
    auto* popup = root->addComponent<ChoosePackPopup>();
    popup->uiPopup = root->getComponent<UIPopup>();
    popup->container = scroll->content;
    popup->scroll = scroll;
    popup->cardSpacing = 300;
    popup->cardTemplate = [](Node* parent) { return CatalogueView::makeCard(parent, 270); };
    Node* close = Widgets::button(card, "CloseButton", "Close", Theme::panel, 40);
    close->rect = RectTransform::at({0.5f, 0}, {0, 80}, {320, 110});
    close->getComponent<Button>()->onClick.add([popup] { popup->uiPopup->hide(); });
    return root;
}

}  // namespace vz::scenes
