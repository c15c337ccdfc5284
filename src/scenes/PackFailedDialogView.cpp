/*
 * Builds the popup for a pack that failed to open and ties its message label, popup and OK button
 * to a PackFailedDialog component.
 */
#include "scenes/PackFailedDialogView.h"

#include "packs/PackFailedDialog.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;

Node* PackFailedDialogView::build(Node* popups) {
    // Named by the dialog class's own constant, so both use one name; the message starts empty.
    Node* card = Widgets::dialog(popups, PackFailedDialog::kClassName, "Pack not opened", "");
    Node* root = card->parent();
    auto* dialog = root->addComponent<PackFailedDialog>();
    Node* text = card->findChild("Text");
    // Null if the card has no such child.
    dialog->messageText = text ? text->getComponent<UIText>() : nullptr;
    dialog->uiPopup = root->getComponent<UIPopup>();
    Node* ok = Widgets::button(card, "OkButton", "OK", Theme::accent);
    ok->rect = RectTransform::at({0.5f, 0}, {0, 90}, {360, 120});
    ok->getComponent<Button>()->onClick.add([dialog] { dialog->hide(); });
    return root;
}

}  // namespace vz::scenes
