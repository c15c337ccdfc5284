#include "scenes/MyTracksPage.h"

#include <nlohmann/json.hpp>

#include "editor/screen/TrackListEditorMB.h"
#include "editor/screen/TwoStateButtonMB.h"
#include "editor/transport/TimeIndicator.h"
#include "export/mytracks/DeleteTrackConfirmDialog.h"
#include "export/mytracks/MyTrackWidget.h"
#include "export/mytracks/MyTracksView.h"
#include "export/mytracks/ShareNowProposalDialog.h"
#include "export/mytracks/TrackPopupDialog.h"
#include "packs/Accent.h"
#include "platform/audio/AudioEngine.h"
#include "platform/render/UIClip.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Icons.h"
#include "scenes/Layout.h"
#include "scenes/SessionDump.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"
#include "shell/App.h"

namespace vz::scenes {

using namespace platform;

namespace {
constexpr float kSideMargin = 60;
constexpr float kListTop = 290;
// The contents of makeRow are measured against this height, and the view gets the same value. With
// 12 inset above and below, the row's background is 176 high: a 128 cover at 24 or a 96 button at
// 40 is then centred.
constexpr float kRowHeight = 200;

// A colour of its own for each pack, steady from run to run.
Color packColour(const std::string& pack) {
    // The index depends on the number and order of entries, so adding or moving one gives existing
    // packs other colours.
    static constexpr Color palette[] = {{0.42f, 0.39f, 1.0f, 1},  {1.0f, 0.45f, 0.55f, 1},
                                        {0.25f, 0.78f, 0.62f, 1}, {1.0f, 0.72f, 0.30f, 1},
                                        {0.35f, 0.65f, 1.0f, 1},  {0.85f, 0.45f, 0.95f, 1}};
    // A hand-written hash, since std::hash does not promise the same value in another run. For
    // "Ab" it gives 65 * 31 + 98 = 2113, and 2113 % 6 = 1 picks the second colour. Overflow just
    // wraps, as size_t is unsigned, and an empty name gives the first colour.
    size_t h = 0;
    // Read as unsigned char, so bytes above 127 count the same whether or not plain char is
    // signed.
    for (unsigned char c : pack) h = h * 31 + c;
    return palette[h % (sizeof palette / sizeof palette[0])];
}

wdgt::MyTrackWidget* makeRow(Node* parent) {
    Node* row = Node::createUI("MyTrack", parent);
    auto* w = row->addComponent<wdgt::MyTrackWidget>();
    Node* bg = Widgets::panel(row, "Background", Theme::panel, 28);
    bg->rect = RectTransform::stretch(kSideMargin, 12, kSideMargin, 12);
    bg->getComponent<UIImage>()->raycastTarget = false;
    Node* fill =
        Widgets::panel(bg, "Progress", Color{Theme::accent.r, Theme::accent.g, Theme::accent.b, 0.18f}, 28);
    fill->rect = RectTransform::stretch();
    fill->getComponent<UIImage>()->raycastTarget = false;
    w->progressTargetImage = fill->getComponent<UIImage>();
    w->progressTargetImage->fillAmount = 0;

    Node* cover = Widgets::panel(bg, "Cover", Theme::panelLight, 20);
    cover->rect = Layout::topLeft(24, 24, 128, 128);
    cover->getComponent<UIImage>()->raycastTarget = false;
    Label* initial =
        Widgets::text(cover, "Initial", RectTransform::stretch(), "",
                      {.size = 56, .color = Theme::background, .bold = true, .align = TextAlign::Center});
    w->trackNameLabel = Widgets::text(bg, "Name", Layout::topLeft(180, 34, 480, 60), "",
                                      {.size = 40, .color = Theme::text, .bold = true});
    Label* time = Widgets::text(bg, "Time", Layout::topLeft(180, 100, 120, 48), "00:00",
                                {.size = 34, .color = Theme::textDim});
    // An export made with its stems says so beside its length.
    w->stemsLabel = Widgets::text(bg, "Stems", Layout::topLeft(310, 100, 250, 48), "+ stems",
                                  {.size = 34, .color = Theme::textDim});
    w->stemsLabel->node().setActive(false);
    w->timeIndicator = time->node().addComponent<TimeIndicator>();
    w->timeIndicator->label = time;

    Node* play = Widgets::panel(bg, "PlayButton", Theme::panelLight, 48);
    // Drawn 96 wide, touched over a finger's size; far enough from the more button that the
    // two touch areas do not meet.
    play->rect = Layout::topRight(184, 40, 96, 96);
    Widgets::touchArea(play);
    auto* playClick = play->addComponent<Button>();
    Node* icon = Widgets::image(play, "Icon", Layout::centre(3, 0, 48, 48), Icons::get("play"), Theme::text);
    auto* ts = play->addComponent<comp::TwoStateButtonMB>();
    ts->imgButton = icon->getComponent<UIImage>();
    ts->selfButton = playClick;
    ts->offSprite = Icons::get("play");
    ts->onSprite = Icons::get("stop");
    w->playButton = ts;

    Node* more = Node::createUI("MoreButton", bg);
    more->rect = Layout::topRight(24, 40, 96, 96);
    more->addComponent<UIImage>()->color = {0, 0, 0, 0};
    Widgets::touchArea(more);
    w->moreButton = more->addComponent<Button>();
    Widgets::image(more, "Icon", Layout::centre(0, 0, 48, 48), Icons::get("more"), Theme::textDim);

    Node* glow = Widgets::panel(bg, "Accent", Theme::accent, 28);
    glow->rect = RectTransform::stretch();
    auto* glowImage = glow->getComponent<UIImage>();
    glowImage->raycastTarget = false;
    glowImage->color.a = 0;
    w->accent = glow->addComponent<wdgt::Accent>();
    w->accent->accentImage = glowImage;

    // The cover's colour and letter follow the record once it is set.
    struct CoverPainter : Component {
        wdgt::MyTrackWidget* row = nullptr;
        UIImage* image = nullptr;
        Label* letter = nullptr;
        std::string painted;
        void update() override {
            if (!row->hasExportition() || row->exportition().packName == painted) return;
            painted = row->exportition().packName;
            image->color = packColour(painted);
            letter->text =
                painted.empty()
                    ? ""
                    : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(painted[0]))));
        }
    };
    auto* painter = row->addComponent<CoverPainter>();
    painter->row = w;
    painter->image = cover->getComponent<UIImage>();
    painter->letter = initial;
    return w;
}

// Widgets::dialog returns the card, while the UIPopup sits on its parent, so the dialog component
// is added to that parent too. The view and, through it, the export view use the returned dialog.
wdgt::TrackPopupDialog* menu(Node* popups) {
    Node* card = Widgets::dialog(popups, "TrackPopupDialog", "Track", "", 640);
    Node* root = card->parent();
    auto* d = root->addComponent<wdgt::TrackPopupDialog>();
    d->uiPopup = root->getComponent<UIPopup>();
    struct Item {
        const char* name;
        const char* text;
        // Points at the dialog's own field, so the loop can create a button and store it in the
        // right place in one pass.
        Button** out;
    } items[] = {{"ShareButton", "Share", &d->shareButton},
                 {"RenameButton", "Rename", &d->renameButton},
                 {"DeleteButton", "Delete", &d->deleteButton}};
    for (int i = 0; i < 3; ++i) {
        Node* b = Widgets::button(card, items[i].name, items[i].text, i == 2 ? Theme::panel : Theme::accent);
        // The offsets are -190, -330 and -470 from the card's top: steps of 140 with buttons 116
        // high leave gaps of 24.
        b->rect = RectTransform::at({0.5f, 1}, {0, -190.f - i * 140.f}, {700, 116});
        *items[i].out = b->getComponent<Button>();
    }
    // A tap on the scrim closes the menu.
    auto* scrim = root->addComponent<Button>();
    // The card is a child of this node, so a press effect here would scale the whole dialog; 1
    // turns it off.
    scrim->pressedScale = 1;
    scrim->onClick.add([d] { d->uiPopup->hide(); });
    return d;
}

void deleteConfirmation(Node* popups) {
    Node* card =
        Widgets::dialog(popups, wdgt::DeleteTrackConfirmDialog::kClassName,
                        wdgt::DeleteTrackConfirmDialog::TITLE, wdgt::DeleteTrackConfirmDialog::TEXT, 560);
    Node* root = card->parent();
    auto* d = root->addComponent<wdgt::DeleteTrackConfirmDialog>();
    d->uiPopup = root->getComponent<UIPopup>();
    Node* del = Widgets::button(card, "DeleteButton", "Delete", Theme::accent);
    del->rect = RectTransform::at({0.5f, 0}, {190, 90}, {360, 120});
    d->deleteButton = del->getComponent<Button>();
    Node* cancel = Widgets::button(card, "CancelButton", "Cancel", Theme::panel);
    cancel->rect = RectTransform::at({0.5f, 0}, {-190, 90}, {360, 120});
    d->cancelButton = cancel->getComponent<Button>();
    // A tap beside the card keeps the track, as Cancel does.
    auto* scrim = root->addComponent<Button>();
    scrim->pressedScale = 1;
    scrim->onClick.add([d] { d->cancel(); });
}

void shareProposal(Node* popups) {
    Node* card = Widgets::dialog(popups, "ShareNowProposalDialog", "Your track is ready",
                                 "Find it in My tracks to play, rename or share it.", 720);
    Node* root = card->parent();
    auto* d = root->addComponent<ShareNowProposalDialog>();
    d->uiPopup = root->getComponent<UIPopup>();
    // The name the user typed, the file's own name under it (the file keeps the proposal's).
    d->displayNameText =
        Widgets::text(card, "DisplayName", Layout::topLeft(50, 150, 800, 64), "",
                      {.size = 44, .color = Theme::text, .bold = true, .align = TextAlign::Center});
    d->fileNameText = Widgets::text(card, "FileName", Layout::topLeft(50, 220, 800, 50), "",
                                    {.size = 34, .color = Theme::textDim, .align = TextAlign::Center});
    if (Node* text = card->find("Text")) text->rect = Layout::topLeft(50, 310, 800, 110);
    Node* share = Widgets::button(card, "ShareButton", "Share now", Theme::accent);
    share->rect = RectTransform::at({0.5f, 0}, {190, 90}, {360, 120});
    d->shareButton = share->getComponent<Button>();
    Node* later = Widgets::button(card, "LaterButton", "Later", Theme::panel);
    later->rect = RectTransform::at({0.5f, 0}, {-190, 90}, {360, 120});
    later->getComponent<Button>()->onClick.add([d] { d->uiPopup->hide(); });
}
}  // namespace

wdgt::MyTracksView* MyTracksPage::build(Node* page, Node* popups, comp::TrackListEditorMB* editor) {
    Widgets::text(page, "Title", Layout::topLeft(kSideMargin, 150, 900, 100), "My tracks",
                  {.size = 72, .color = Theme::text, .bold = true});
    Node* list = Node::createUI("List", page);
    list->rect = RectTransform::stretch(0, 0, 0, kListTop);
    list->addComponent<UIClip>();
    Node* content = Node::createUI("Content", list);  // the area moves it; rows hang from its top
    auto* scroll = list->addComponent<ScrollRect>();
    scroll->content = content;

    Node* empty = Node::createUI("Empty", page);
    empty->rect = RectTransform::stretch(0, 0, 0, kListTop);
    Widgets::text(empty, "Text", Layout::centre(0, 120, 900, 60), "Your exported tracks will appear here",
                  {.size = 38, .color = Theme::textDim, .align = TextAlign::Center});
    Widgets::text(empty, "Hint", Layout::centre(0, 50, 900, 56),
                  "Build a beat, then export it from the editor",
                  {.size = 34, .color = Theme::textDim, .align = TextAlign::Center});
    Node* go = Widgets::button(empty, "OpenEditorButton", "Make a beat", Theme::accent);
    go->rect = Layout::centre(0, -90, 520, 120);
    go->getComponent<Button>()->onClick.add([editor] {
        // Back to the editor when a pack is open, otherwise to the catalogue to pick one.
        if (!editor) return;
        if (editor->packChoice().currentPackInfo())
            editor->tabs().showTracklistEditorView();
        else
            editor->tabs().selectPackSelector();
    });

    auto* view = page->addComponent<wdgt::MyTracksView>();
    view->contentTransform = content;
    view->scrollRect = scroll;
    view->emptyState = empty;
    view->rowHeight = kRowHeight;
    view->rowTemplate = [](Node* parent) { return makeRow(parent); };
    view->topCurtainColor = Theme::background;
    view->bottomCurtainColor = Theme::panel;
    view->setCurtainsColors = [](Color top, Color bottom) {
        if (App::I) App::I->setCurtainsColors(top, bottom);
    };
    // The desktop has no silent switch to stop watching: msdStopListening stays unset.
    view->previewAS = Engine::instance().audio().createSource("my tracks");
    view->progressor = page->addComponent<ProgressBar>();
    view->trackPopup = menu(popups);
    deleteConfirmation(popups);
    shareProposal(popups);
    if (editor) editor->tabs().showNewestTrackAccent = [view] { view->showAccent(); };
    return view;
}

void MyTracksPage::installSections() {
    SessionDump::addSection("mytracks", [] {
        nlohmann::json rows = nlohmann::json::array();
        // Without a live view the section is an empty array, not an error.
        if (auto* v = wdgt::MyTracksView::I) {
            const wdgt::MyTrackWidget* playing = v->playingRow();
            for (const wdgt::MyTrackWidget* w : v->myTrackWidgets) {
                const auto& e = w->exportition();
                rows.push_back({{"ID", e.ID},
                                {"displayName", e.displayName},
                                {"fileName", e.fileName},
                                {"clipLength", e.clipLength},
                                {"playing", w == playing}});
            }
        }
        return rows;
    });
}

}  // namespace vz::scenes
