#include "scenes/StorageNoticeDialog.h"

#include "persistence/StorageNotice.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupManager.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;

StorageNoticeDialog* StorageNoticeDialog::build(Node* popups) {
    Node* card = Widgets::dialog(popups, POPUP_NAME, StorageNotice::NOT_SAVED_TITLE, "", 620);
    Node* root = card->parent();
    auto* self = root->addComponent<StorageNoticeDialog>();
    if (Node* t = card->find("Title")) self->title = t->getComponent<UIText>();
    self->body =
        Widgets::text(card, "Body", RectTransform::stretch(50, 170, 50, 140), StorageNotice::NOT_SAVED_TEXT,
                      {.size = 40, .color = Theme::textDim, .align = TextAlign::Center, .lines = 4});
    Node* ok = Widgets::button(card, "OkButton", "OK", Theme::accent);
    ok->rect = RectTransform::at({0.5f, 0}, {0, 90}, {360, 120});
    ok->getComponent<Button>()->onClick.add([] { PopupManager::hidePopup(POPUP_NAME); });
    // Listens for its whole life: the popup's root is inactive while hidden.
    self->whileAlive(Signals::get<StorageNotice>().connect(
        [self](const std::string& t, const std::string& b) { self->show(t, b); }));
    return self;
}

void StorageNoticeDialog::show(const std::string& titleText, const std::string& bodyText) {
    if (title) title->text = titleText;
    if (body) body->text = bodyText;
    PopupManager::showPopup(POPUP_NAME);
}

}  // namespace vz::scenes
