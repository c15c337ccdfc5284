/*
 * Extends a standard dialog with a cover, a progress bar and two labels, then hands these parts to
 * the DownloadPackDialog component on the dialog's root, which has the pointers to update them.
 */
#include "scenes/DownloadPackDialogView.h"

#include "packs/DownloadPackDialog.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;

Node* DownloadPackDialogView::build(Node* popups) {
    Node* card = Widgets::dialog(popups, DownloadPackDialog::kClassName, "Downloading", "", 1060);
    Node* root = card->parent();
    // The dialog was made with an empty text, and the cover takes its place.
    if (Node* text = card->findChild("Text")) text->setActive(false);

    Node* cover = Node::createUI("Cover", card);
    cover->rect = RectTransform::at({0.5f, 0.5f}, {0, 90}, {540, 540});
    auto* coverImage = cover->addComponent<UIImage>();
    coverImage->preserveAspect = true;
    coverImage->cornerRadius = 32;
    coverImage->raycastTarget = false;

    Node* bar = Widgets::panel(card, "Progress", Theme::panel);
    bar->rect = RectTransform::at({0.5f, 0}, {0, 290}, {720, 28});
    Node* fill = Widgets::panel(bar, "Fill", Theme::accent);
    // The fill spans the whole bar. Progress shows through fillAmount, which starts at 0, and not
    // through the node's width.
    fill->rect = RectTransform::stretch();
    auto* progress = bar->addComponent<ProgressBar>();
    progress->fill = fill->getComponent<UIImage>();
    progress->fill->fillAmount = 0;
    // "42%  of 4.9 MB" under the bar.
    Label* percent =
        Widgets::text(bar, "Percent", RectTransform::at({0.5f, 0.5f}, {-90, -56}, {160, 56}), "0%",
                      {.size = 36, .color = Theme::text, .bold = true, .align = TextAlign::Right});
    progress->label = percent;
    Label* size = Widgets::text(bar, "Size", RectTransform::at({0.5f, 0.5f}, {136, -56}, {240, 56}), "",
                                {.size = 36, .color = Theme::textDim});

    auto* dialog = root->addComponent<DownloadPackDialog>();
    Node* cancel = Widgets::button(card, "CancelButton", "Cancel", Theme::panel);
    cancel->rect = RectTransform::at({0.5f, 0}, {0, 100}, {360, 120});
    // Asks the dialog to cancel instead of hiding the popup here, so the dialog decides what
    // happens to the download. Escape finds this button by its name.
    cancel->getComponent<Button>()->onClick.add([dialog] { dialog->requestCancel(); });
    dialog->progressor = progress;
    dialog->coverImage = coverImage;
    dialog->sizeLabel = size;
    dialog->uiPopup = root->getComponent<UIPopup>();
    return root;
}

}  // namespace vz::scenes
