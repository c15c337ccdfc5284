#include "scenes/DownloadPackDialogView.h"

#include "packs/DownloadPackDialog.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;

Node* DownloadPackDialogView::build(Node* popups) {
    Node* card = Widgets::dialog(popups, DownloadPackDialog::kClassName, "Downloading", "", 900);
    Node* root = card->parent();
    if (Node* text = card->findChild("Text")) text->setActive(false);

    Node* cover = Node::createUI("Cover", card);
    cover->rect = RectTransform::at({0.5f, 0.5f}, {0, 20}, {520, 520});
    auto* coverImage = cover->addComponent<UIImage>();
    coverImage->preserveAspect = true;
    coverImage->raycastTarget = false;

    Node* bar = Widgets::panel(card, "Progress", Theme::panel, 16);
    bar->rect = RectTransform::at({0.5f, 0}, {0, 110}, {720, 36});
    Node* fill = Widgets::panel(bar, "Fill", Theme::accent, 16);
    fill->rect = RectTransform::stretch();
    auto* fillImage = fill->getComponent<UIImage>();
    fillImage->fillAmount = 0;

    auto* dialog = root->addComponent<DownloadPackDialog>();
    dialog->progressor = fillImage;
    dialog->coverImage = coverImage;
    dialog->uiPopup = root->getComponent<UIPopup>();
    return root;
}

}  // namespace vz::scenes
