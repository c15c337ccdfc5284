#include "scenes/TutorialView.h"

#include "editor/screen/TrackListEditorMB.h"
#include "onboarding/FirstTutorialDialog.h"
#include "onboarding/SecondTutorialButton.h"
#include "onboarding/Tutorial.h"
#include "onboarding/TutorialAnimation.h"
#include "palette/PatternsGroupSO.h"
#include "palette/PatternsPackSO.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupManager.h"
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

Tutorial* g_tutorial = nullptr;

// A corner radius of half the side turns the square panel into a circle. `at` is measured from the
// parent's centre, and the disc takes no touches.
Node* disc(Node* parent, const std::string& name, Vec2 at, float size, Color c) {
    Node* n = Widgets::panel(parent, name, c, size / 2);
    n->rect = RectTransform::at({0.5f, 0.5f}, at, {size, size});
    n->getComponent<UIImage>()->raycastTarget = false;
    return n;
}

// Like disc(), placed from the parent's centre and closed to touches, so that the drawing never
// catches a press.
Node* box(Node* parent, const std::string& name, Vec2 at, Vec2 size, Color c, float radius = 12) {
    Node* n = Widgets::panel(parent, name, c, radius);
    n->rect = RectTransform::at({0.5f, 0.5f}, at, size);
    n->getComponent<UIImage>()->raycastTarget = false;
    return n;
}

// A small editor drawn from panels: a grid of cells, a palette row below it and a play button;
// the finger and the dragged loop move over it.
TutorialAnimation* buildAnimation(Node* card) {
    Node* stage = Widgets::panel(card, "Animation", Theme::background, 32);
    // The pivot set below is the top edge, so the stage starts 150 under the card's top and, being
    // 620 high, ends at 770 of the first dialog's 1260. Everything inside is placed from the
    // stage's centre, with y growing upwards.
    stage->rect = RectTransform::at({0.5f, 1}, {0, -150}, {800, 620});
    stage->rect.pivot = {0.5f, 1};
    stage->getComponent<UIImage>()->raycastTarget = false;
    auto* anim = stage->addComponent<TutorialAnimation>();
    const Color cellColour{1, 1, 1, 0.06f};
    // Column centres run from -260 to 260 in steps of 130, and rows lie at 200, 100 and 0. The
    // target below, at (-130, 100), is therefore the cell of r = 1, c = 1; move it whenever the
    // grid's numbers change.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            box(stage, "Cell", {-260.0f + c * 130, 200.0f - r * 100}, {120, 88}, cellColour);
    anim->targetCell = box(stage, "Target", {-130, 100}, {120, 88}, {1, 1, 1, 0.12f});
    box(stage, "Palette", {0, -130}, {760, 130}, Theme::panel, 20);
    const Color loopColour = Theme::accent;
    // The faded loops lie at x = -270, -90, 90 and 270. The full-colour "Held" cell covers the
    // second one (i = 1: -270 + 180 = -90), and the tile starts at that same point.
    for (int i = 0; i < 4; ++i)
        box(stage, "Loop", {-270.0f + i * 180, -130}, {150, 92},
            {loopColour.r, loopColour.g, loopColour.b, 0.55f});
    anim->paletteCell = box(stage, "Held", {-90, -130}, {150, 92}, loopColour);
    anim->playButton = disc(stage, "Play", {0, -250}, 96, Theme::panelLight);
    Widgets::image(anim->playButton, "Icon", Layout::centre(4, 0, 52, 52), Icons::get("play"), Theme::text);
    anim->playLine = box(stage, "PlayLine", {-250, 100}, {6, 300}, Theme::hit, 3);
    // The tile has a grid cell's size, 120 by 88, not a palette loop's 150 by 92, so it fits the
    // target exactly. It and the finger are made last to lie over the grid and the palette.
    anim->tile = box(stage, "Tile", {-90, -130}, {120, 88}, loopColour);
    anim->finger = disc(stage, "Finger", {60, -270}, 84, {1, 1, 1, 0.85f});
    disc(anim->finger, "Ring", {0, 0}, 56, {1, 1, 1, 0.35f});
    return anim;
}

// The info text and the button's label are created blank and handed to the component, which also
// gets the animation as its player.
FirstTutorialDialog* buildFirstDialog(Node* popups) {
    Node* card = Widgets::dialog(popups, FirstTutorialDialog::kClassName, "Make your first beat", "", 1260);
    Node* root = card->parent();
    auto* d = root->addComponent<FirstTutorialDialog>();
    d->uiPopup = root->getComponent<UIPopup>();
    d->player = buildAnimation(card);
    d->infoLabelLoc = Widgets::text(card, "Info", Layout::bottomLeft(60, 250, 780, 150), "", 38,
                                    Theme::textDim, false, TextAlign::Center, 3);
    Node* b = Widgets::button(card, "Step2Button", "", Theme::accent);
    b->rect = RectTransform::at({0.5f, 0}, {0, 100}, {520, 120});
    d->step2Button = b->getComponent<Button>();
    // The button's own node carries no text, so this finds the "Label" child that Widgets::button
    // makes.
    d->buttonLabelLoc = b->getComponentInChildren<UIText>();
    // awake ran when the component was added, before the labels were set.
    d->awake();
    return d;
}

// The task explained with the names of the groups the composition needs.
void buildTaskDialog(Node* popups, comp::TrackListEditorMB* editor) {
    Node* card = Widgets::dialog(popups, SecondTutorialButton::kTaskPopup, "Your task", "", 640);
    Node* root = card->parent();
    Label* text = Widgets::text(card, "Task", Layout::topLeft(60, 160, 780, 260), "", 40, Theme::textDim,
                                false, TextAlign::Center, 4);
    root->getComponent<UIPopup>()->onShow.add([text, editor] {
        std::string names;
        const auto* pack = editor ? editor->packChoice().currentPack() : nullptr;
        if (pack)
            for (const std::string& m : pack->tutorialMarks)
                for (const auto& g : pack->groups)
                    if (g && g->mark == m) {
                        names += (names.empty() ? "" : " and ") + g->groupName;
                        break;
                    }
        text->text = names.empty() ? "Drag loops from the palette onto the grid and play them."
                                   : "Put a loop of " + names + " on the grid, then press play.";
    });
    Node* ok = Widgets::button(card, "OkButton", "Got it", Theme::accent);
    ok->rect = RectTransform::at({0.5f, 0}, {0, 90}, {360, 120});
    ok->getComponent<Button>()->onClick.add(
        [] { PopupManager::hidePopup(SecondTutorialButton::kTaskPopup); });
}

SecondTutorialButton* buildTaskButton(Node* editorView) {
    Node* n = Widgets::panel(editorView, "TutorialButton", Theme::accent, 56);
    // The rect has to be set before touchArea(), which measures the control once, when it is
    // called.
    n->rect = Layout::topRight(24, 268, 112, 112);  // under the column numbers
    Widgets::touchArea(n);
    auto* b = n->addComponent<Button>();
    b->pressedScale = 0.92f;
    auto* tb = n->addComponent<SecondTutorialButton>();
    tb->button = b;
    tb->buttonImage = n->getComponent<UIImage>();
    Widgets::text(n, "Label", Layout::centre(0, 0, 112, 80), "?", 60, Theme::text, true, TextAlign::Center);
    tb->notifyImage = Widgets::panel(n, "Notice", Theme::hit, 16);
    // The notice dot and the "Complete" cover below both refuse touches, so a press on them still
    // reaches the button.
    tb->notifyImage->rect = Layout::topRight(-4, -4, 32, 32);
    tb->notifyImage->getComponent<UIImage>()->raycastTarget = false;
    // The cover has the button's size and its 56 radius, half of 112, so it hides the "?" under a
    // green circle with its own mark.
    Node* done = Widgets::panel(n, "Complete", {0.25f, 0.78f, 0.45f, 1}, 56);
    done->rect = RectTransform::stretch();
    done->getComponent<UIImage>()->raycastTarget = false;
    Widgets::text(done, "Mark", Layout::centre(0, 0, 112, 80), "✓", 60, Theme::text, true, TextAlign::Center);
    tb->completeImage = done->getComponent<UIImage>();
    // The button starts hidden, and the parts above are all in place before anything can show it.
    n->setActive(false);
    return tb;
}

}  // namespace

Tutorial* TutorialView::build(Node* root, Node* editorView, Node* popups, comp::TrackListEditorMB* editor,
                              wdgt::PackSelector* packSelector) {
    FirstTutorialDialog* first = buildFirstDialog(popups);
    buildTaskDialog(popups, editor);
    SecondTutorialButton* button = buildTaskButton(editorView);

    Node* n = Node::create("Tutorial", root);
    auto* t = n->addComponent<Tutorial>();
    t->firstTutorialDialog = first;
    t->secondTutorialButton = button;
    t->packSelector = packSelector;
    t->editor = editor;
    t->setFirstRunAction = [](std::function<void()> action) {
        if (App::I) App::I->welcomeDialogActionOnClose = std::move(action);
    };
    if (auto* app = root->getComponent<App>()) app->tutorial = t;
    if (editor)
        editor->packChoice().tutorialSwitch = [t](bool hasTutorial) {
            if (hasTutorial)
                t->turnOnTutorialIfNotComplete();
            else
                t->setEnabled(false);
        };
    g_tutorial = t;
    return t;
}

// Nothing is captured, so this may run before build(): a button or dialog that does not exist is
// reported as not shown. A button that is on inside a hidden editor view also counts as not shown,
// because the whole chain of parents is checked. The name looked up must stay the one
// buildTaskButton() gives.
void TutorialView::installSections() {
    SessionDump::addSection("tutorial", [] {
        nlohmann::json j;
        j["state"] = Tutorial::state();
        Node* b = Node::findByPath("TutorialButton");
        j["buttonShown"] = b != nullptr && b->activeInHierarchy();
        UIPopup* d = PopupManager::get(FirstTutorialDialog::kClassName);
        j["dialogShown"] = d != nullptr && d->isVisible();
        return j;
    });
}

}  // namespace vz::scenes
