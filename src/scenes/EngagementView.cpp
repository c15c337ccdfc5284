#include "scenes/EngagementView.h"

#include <fstream>
#include <sstream>

#include "editor/screen/TrackListEditorMB.h"
#include "onboarding/AcceptPrivacyTOSDialog.h"
#include "onboarding/BehaviourTracker.h"
#include "packs/UpdateProposalDialog.h"
#include "platform/core/Paths.h"
#include "platform/scene/Node.h"
#include "platform/services/Screen.h"
#include "platform/services/Share.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Layout.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"
#include "shell/App.h"

namespace vz::scenes {

using namespace platform;

namespace {
// Each name is given to Widgets::dialog when the dialog is built and to PopupManager when it is
// shown or hidden, so the click handlers need no pointer to the dialog.
constexpr const char* kRatePopup = "RateAppDialog";
constexpr const char* kLegalPopup = "LegalTextDialog";

void buildRateDialog(Node* popups) {
    Node* card = Widgets::dialog(popups, kRatePopup, "Enjoying Vesmira?",
                                 "A rating in the store helps other people find it.", 600);
    Node* rate = Widgets::button(card, "RateButton", "Rate", Theme::accent);
    rate->rect = RectTransform::at({0.5f, 0}, {190, 90}, {360, 120});
    rate->getComponent<Button>()->onClick.add([] {
        PopupManager::hidePopup(kRatePopup);
        // Only the configuration's own store address, and only http(s) (openUrl refuses others).
        if (App::I && !App::I->getStoreURL().empty()) Share::openUrl(App::I->getStoreURL());
    });
    Node* later = Widgets::button(card, "LaterButton", "Not now", Theme::panel);
    later->rect = RectTransform::at({0.5f, 0}, {-190, 90}, {360, 120});
    later->getComponent<Button>()->onClick.add([] { PopupManager::hidePopup(kRatePopup); });
}

void buildLegalDialog(Node* popups) {
    Node* card = Widgets::dialog(popups, kLegalPopup, "", "", 1400);
    // The title and text of the dialog come from the file shown.
    if (Node* t = card->find("Title")) t->setActive(false);
    if (Node* t = card->find("Text")) t->setActive(false);
    Widgets::text(card, "Heading", Layout::topLeft(50, 40, 800, 90), "",
                  {.size = 56, .color = Theme::text, .bold = true});
    // Read from the top, right under the heading (centred, a short text floated far below it).
    Widgets::text(card, "Body", Layout::topLeft(50, 150, 800, 1030), "",
                  {.size = 34, .color = Theme::textDim, .lines = 0, .top = true});
    Node* close = Widgets::button(card, "CloseButton", "Close", Theme::accent);
    close->rect = RectTransform::at({0.5f, 0}, {0, 90}, {360, 120});
    close->getComponent<Button>()->onClick.add([] { PopupManager::hidePopup(kLegalPopup); });
}

}  // namespace

void EngagementView::showLegal(const std::string& name) {
    const std::string text = EngagementView::legalText(name);
    const size_t nl = text.find('\n');
    // The labels of this scene's dialog, looked up when shown (no pointer outlives a scene).
    UIPopup* popup = PopupManager::get(kLegalPopup);
    if (!popup) return;
    auto set = [&](const char* path, const std::string& value) {
        if (Node* n = popup->node().find(path))
            if (auto* l = n->getComponent<Label>()) l->text = value;
    };
    set("Card/Heading", text.substr(0, nl));
    // The blank lines between the heading and the text are the heading's gap already.
    const size_t body = nl == std::string::npos ? std::string::npos : text.find_first_not_of("\r\n", nl);
    set("Card/Body", body == std::string::npos ? "" : text.substr(body));
    popup->show();
}

namespace {
void buildTermsDialog(Node* popups) {
    Node* card =
        Widgets::dialog(popups, AcceptPrivacyTOSDialog::kClassName, "Before you start",
                        "Please read the terms of use and the privacy notice, then accept them.", 760);
    Node* root = card->parent();
    auto* d = root->addComponent<AcceptPrivacyTOSDialog>();
    d->uiPopup = root->getComponent<UIPopup>();
    Node* terms = Widgets::button(card, "TermsButton", "Terms", Theme::panel, 38);
    terms->rect = RectTransform::at({0.5f, 0}, {-190, 250}, {360, 110});
    terms->getComponent<Button>()->onClick.add([] { EngagementView::showLegal("terms"); });
    Node* privacy = Widgets::button(card, "PrivacyButton", "Privacy", Theme::panel, 38);
    privacy->rect = RectTransform::at({0.5f, 0}, {190, 250}, {360, 110});
    privacy->getComponent<Button>()->onClick.add([] { EngagementView::showLegal("privacy"); });
    Node* accept = Widgets::button(card, "AcceptButton", "Accept", Theme::accent);
    accept->rect = RectTransform::at({0.5f, 0}, {0, 90}, {520, 120});
    d->acceptButton = accept->getComponent<Button>();
}
void buildUpdateProposal(Node* popups, App* app) {
    Node* card = Widgets::dialog(popups, UpdateProposalDialog::kClassName, "A new version is out",
                                 "Update Vesmira to get the newest sound packs and fixes.", 600);
    Node* root = card->parent();
    auto* d = root->addComponent<UpdateProposalDialog>();
    d->uiPopup = root->getComponent<UIPopup>();
    d->storeUrl = [app] { return app ? app->getStoreURL() : std::string(); };
    Node* update = Widgets::button(card, "UpdateButton", "Update", Theme::accent);
    update->rect = RectTransform::at({0.5f, 0}, {190, 90}, {360, 120});
    d->updateButton = update->getComponent<Button>();
    Node* later = Widgets::button(card, "LaterButton", "Later", Theme::panel);
    later->rect = RectTransform::at({0.5f, 0}, {-190, 90}, {360, 120});
    d->laterButton = later->getComponent<Button>();
}
}  // namespace

// Reads the whole of legal/<name>.txt. The fallback texts have the same shape as a file, title
// line first, so showLegal splits them in the same way; a missing file under a name other than
// "terms" gets the privacy wording.
std::string EngagementView::legalText(const std::string& name) {
    std::ifstream in(Paths::join(Paths::join(Paths::assetsDir(), "legal"), name + ".txt"));
    if (!in)
        return name == "terms" ? "Terms of use\nThe text could not be found."
                               : "Privacy\nThe text could not be found.";
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void EngagementView::build(Node* root, Node* popups, comp::TrackListEditorMB* editor) {
    buildRateDialog(popups);
    buildUpdateProposal(popups, root->getComponent<App>());
    buildTermsDialog(popups);
    buildLegalDialog(popups);  // after the terms dialog: it opens over it
    Node* n = Node::create("Engagement", root);
    auto* tracker = n->addComponent<BehaviourTracker>();
    App* app = root->getComponent<App>();
    tracker->rateMyApp = [app] {
        if (app) app->rateMyApp();
    };
    if (editor) editor->packChoice().showRateUsIfNeed = [tracker] { tracker->showRateUsIfNeed(); };
    Screen::setReviewPrompt([] { PopupManager::showPopup(kRatePopup); });
}

}  // namespace vz::scenes
