#include "scenes/EditorView.h"

#include <string>

#include "editor/camera/ScrollUpButton.h"
#include "editor/grid/GridSceneBuilder.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/screen/TrackListEditorView.h"
#include "editor/screen/TwoStateButtonMB.h"
#include "editor/tiles/OneShotPlayingIndicator.h"
#include "editor/transport/IndicatorPositionTime.h"
#include "editor/transport/PlayPauseButtonMB.h"
#include "palette/GroupTVCell.h"
#include "palette/GroupsTVController.h"
#include "palette/PackInfo.h"
#include "palette/PatternTVCell.h"
#include "palette/PatternsTVController.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Director.h"
#include "platform/input/Selectable.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Icons.h"
#include "scenes/Layout.h"
#include "scenes/PackTitleLabel.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;
namespace tl = orlenti::Vesmira::comp::TrackList;

namespace {
constexpr float kTopBar = 200;
constexpr float kBottomPanel = 640;
constexpr float kGroupRow = 150;
constexpr float kPatternRow = 200;

Node* icon(Node* parent, const std::string& name, RectTransform r, const char* file, Color c) {
    return Widgets::image(parent, name, r, Icons::get(file), c);
}

Label* text(Node* parent, const std::string& name, RectTransform r, const std::string& t, float size, Color c,
            bool bold = false, TextAlign align = TextAlign::Center, int lines = 1) {
    return Widgets::text(parent, name, r, t, size, c, bold, align, lines);
}

// A round button with an icon; the icon is the button's image (swapped by two-state looks).
Button* roundButton(Node* parent, const std::string& name, RectTransform r, const char* file, Color bg,
                    Color fg, float iconSize) {
    Node* n = Widgets::panel(parent, name, bg, r.sizeDelta.x / 2);
    n->rect = r;
    auto* b = n->addComponent<Button>();
    b->pressedScale = 0.92f;
    b->disabledAlpha = 0.35f;
    b->targetGraphic =
        icon(n, "Icon", Layout::centre(0, 0, iconSize, iconSize), file, fg)->getComponent<UIImage>();
    return b;
}

GroupTVCell* groupCell(Node* parent) {
    Node* c = Node::createUI("GroupTVCell", parent);
    auto* hit = c->addComponent<UIImage>();
    hit->color = {0, 0, 0, 0};
    auto* cell = c->addComponent<GroupTVCell>();
    Node* bg = Widgets::panel(c, "Selected", Theme::panelLight, 30);
    bg->rect = RectTransform::stretch(8, 10, 8, 10);
    bg->getComponent<UIImage>()->raycastTarget = false;
    bg->setActive(false);
    cell->mainImage = bg;
    Node* dot = Widgets::panel(c, "Colour", Theme::accent, 9);
    dot->rect = Layout::centre(-84, 0, 18, 56);
    dot->getComponent<UIImage>()->raycastTarget = false;
    cell->groupColorIndicator = dot->getComponent<UIImage>();
    cell->groupNameUI = text(c, "Name", RectTransform::stretch(52, 12, 14, 12), "", 32, Theme::textDim, true,
                             TextAlign::Left, 2);
    cell->normalTextColor = Theme::textDim;
    cell->highlightedTextColor = Theme::text;
    return cell;
}

PatternTVCell* patternCell(Node* parent) {
    Node* c = Node::createUI("PatternTVCell", parent);
    auto* hit = c->addComponent<UIImage>();
    hit->color = {0, 0, 0, 0};
    c->addComponent<Selectable>();
    auto* cell = c->addComponent<PatternTVCell>();
    Node* img = Widgets::panel(c, "Image", Theme::panelLight, 0);
    img->rect = RectTransform::stretch(5, 8, 5, 8);
    img->getComponent<UIImage>()->raycastTarget = false;
    cell->mainImage = img->getComponent<UIImage>();
    cell->numberText =
        text(img, "Number", Layout::topLeft(10, 8, 60, 52), "", 40, Theme::text, true, TextAlign::Left);
    cell->markText = text(img, "Mark", Layout::bottomLeft(10, 12, 60, 36), "", 26, Color{1, 1, 1, 0.8f}, true,
                          TextAlign::Left);
    Node* play = icon(img, "PlayMark", Layout::topRight(6, 12, 22, 22), "play", Color{1, 1, 1, 0.7f});
    cell->playIndicator = play;
    Node* bars[3];
    for (int i = 0; i < 3; ++i) {
        Node* b = Widgets::panel(img, "Level" + std::to_string(i + 1), Theme::text, 3);
        b->rect = Layout::bottomRight(12 + (2 - i) * 12, 14, 8, 6.4f);
        b->getComponent<UIImage>()->raycastTarget = false;
        b->setActive(false);
        bars[i] = b;
    }
    cell->indicator1 = bars[0];
    cell->indicator2 = bars[1];
    cell->indicator3 = bars[2];
    return cell;
}

TableView* strip(Node* parent, const std::string& name, float y, float h) {
    Node* n = Node::createUI(name, parent);
    n->rect = Layout::topBand(y, h);
    auto* t = n->addComponent<TableView>();
    t->setOrientation(TableView::Orientation::Horizontal);
    t->setTopMargin(22);
    return t;
}
}  // namespace

EditorRefs EditorView::build(Node* camera, Node* world, Node* canvas, Node* views, Node* popups) {
    EditorRefs refs;

    // The curtain hides the grid while the tabbed pages are up.
    Node* curtain = Widgets::panel(views, "CurtainView", Theme::background);
    curtain->rect = RectTransform::stretch();
    curtain->getComponent<UIImage>()->raycastTarget = false;
    refs.curtainView = curtain->addComponent<UIPopup>("Views", "CurtainView");
    refs.curtainView->animation = UIPopup::Animation::Fade;
    refs.curtainView->animationSeconds = 0.35f;

    // The editor view: bars over the grid world, the world showing through between them.
    Node* ev = Node::createUI("TrackListEditorView", views);
    ev->rect = RectTransform::stretch();
    refs.tracklistEditorView = ev->addComponent<UIPopup>("Views", "TrackListEditorView");
    auto* evc = ev->addComponent<comp::TrackListEditorView>();
    evc->topCurtainColor = Theme::panel;
    evc->bottomCurtainColor = Theme::panel;

    Node* top = Widgets::panel(ev, "TopBar", Theme::panel);
    top->rect = Layout::topBand(0, kTopBar);
    Node* back = Widgets::panel(top, "PackButton", Theme::panelLight, 40);
    back->rect = Layout::topLeft(28, 44, 236, 112);
    auto* backButton = back->addComponent<Button>();
    icon(back, "Icon", Layout::topLeft(18, 28, 56, 56), "back", Theme::text);
    text(back, "Label", Layout::topLeft(74, 26, 146, 60), "Packs", 38, Theme::text, true, TextAlign::Left);
    Label* title = text(top, "PackTitle", Layout::topLeft(280, 40, 430, 64), "", 42, Theme::text, true);
    Label* time = text(top, "Time", Layout::topLeft(280, 108, 430, 52), "00:00", 36, Theme::textDim);
    auto* ipt = time->node().addComponent<tl::IndicatorPositionTime>();
    ipt->label = time;
    Button* exportButton = roundButton(top, "ExportButton", Layout::topRight(164, 44, 112, 112), "export",
                                       Theme::panelLight, Theme::text, 56);
    Button* clearButton = roundButton(top, "ClearAllButton", Layout::topRight(28, 44, 112, 112), "trash",
                                      Theme::panelLight, Theme::text, 56);
    Widgets::panel(top, "Hairline", Theme::hairline)->rect = Layout::bottomBand(0, 2);

    Node* bottom = Widgets::panel(ev, "BottomPanel", Theme::panel);
    bottom->rect = Layout::bottomBand(0, kBottomPanel);
    Widgets::panel(bottom, "Hairline", Theme::hairline)->rect = Layout::topBand(0, 2);
    TableView* groupsList = strip(bottom, "GroupsTV", 18, kGroupRow);
    TableView* patternsList = strip(bottom, "PatternsTV", 18 + kGroupRow + 14, kPatternRow);
    Node* transport = Node::createUI("Transport", bottom);
    transport->rect = Layout::bottomBand(30, 210);
    Button* mic = roundButton(transport, "MicButton", Layout::centre(-300, 0, 140, 140), "mic",
                              Theme::panelLight, Theme::text, 64);
    Button* play = roundButton(transport, "PlayPauseButton", Layout::centre(0, 0, 190, 190), "play",
                               Theme::accent, Theme::text, 92);
    Button* loop = roundButton(transport, "LoopButton", Layout::centre(300, 0, 140, 140), "loop",
                               Theme::panelLight, Theme::textDim, 66);

    Node* up = Widgets::panel(ev, "ScrollUpButton", Theme::panelLight, 55);
    up->rect = Layout::bottomRight(40, kBottomPanel, 110, 110);
    auto* upButton = up->addComponent<Button>();
    icon(up, "Icon", Layout::centre(0, 2, 56, 56), "up", Theme::text);
    auto* scrollUp = up->addComponent<comp::ScrollUpButton>();
    scrollUp->button = upButton;
    scrollUp->controlsRT = bottom;
    scrollUp->rt = up;
    up->setActive(false);

    // The grid world on the app's camera, with the bars above as its limits.
    tl::GridSceneOptions go;
    go.cameraNode = camera;
    go.world = world;
    go.canvas = canvas;
    go.popups = popups;
    go.topRectUI = top;
    go.topButtonsUI = top;
    go.bottomRectUI = bottom;
    tl::GridScene gs = tl::GridSceneBuilder::build(go);
    auto* editor = gs.editor;
    editor->choosePackWhenStarted = true;
    refs.editor = editor;

    AudioEngine& audio = Engine::instance().audio();
    tl::TrackList* grid = gs.trackList;
    grid->myDirector = audio.createDirector("grid");
    for (int r = 0; r < 15; ++r) grid->audioSources.push_back(audio.createSource("row " + std::to_string(r)));
    grid->createPatternSO = [](const std::string& group,
                               int n) -> orlenti::Vesmira::Packs::AudioPatternSOPtr {
        auto* e = comp::TrackListEditorMB::I;
        return e && e->currentPackInfo() ? e->currentPackInfo()->createPatternSO(group, n, false) : nullptr;
    };
    auto* oneShot = camera->addComponent<tl::OneShotPlayingIndicator>();
    editor->oneShotPlayingIndicator = oneShot;

    // The palette.
    auto* groups = bottom->addComponent<GroupsTVController>();
    groups->tableView = groupsList;
    groups->cellTemplate = [](Node* p) { return groupCell(p); };
    auto* patterns = bottom->addComponent<PatternsTVController>();
    patterns->tableView = patternsList;
    patterns->cellTemplate = [](Node* p) { return patternCell(p); };
    groups->patternsTVController = patterns;
    grid->patternsScroller = patterns;
    editor->groupsTVController = groups;
    refs.groups = groups;
    refs.patterns = patterns;

    // Transport and top bar actions.
    auto* pp = play->node().addComponent<comp::PlayPauseButtonMB>();
    pp->myButton = play;
    pp->playSprite = Icons::get("play");
    pp->pauseSprite = Icons::get("pause");
    play->onClick.add([] {
        if (tl::TrackList::I) tl::TrackList::I->PlayOrPause(false);
    });
    grid->ppButton = pp;  // the grid follows the player's events with it

    auto* loopState = loop->node().addComponent<comp::TwoStateButtonMB>();
    loopState->imgButton = loop->targetGraphic;
    loopState->selfButton = loop;
    loopState->tint = true;
    loopState->onColor = Theme::accent;
    loopState->offColor = Theme::textDim;
    // The grid binds the loop button's clicks to toggleDirectorLoop while it is enabled.
    grid->loopButton = loopState;
    evc->setDirectorLoop = [](bool on) {
        if (tl::TrackList::I) tl::TrackList::I->setDirectorLoop(on);
    };

    clearButton->onClick.add([] {
        if (tl::TrackList::I) tl::TrackList::I->confirmClearTrackList();
    });
    // Voice recording and export come with their own parts of the app; until then the buttons
    // show that they cannot be used yet.
    mic->setInteractable(false);
    exportButton->setInteractable(false);
    backButton->onClick.add([editor] { editor->choosePack(true); });

    editor->tracklistEditorView = refs.tracklistEditorView;
    editor->curtainView = refs.curtainView;
    editor->scrollUpButton = scrollUp;

    // The pack's title on the top bar follows the current pack.
    title->node().addComponent<PackTitleLabel>()->label = title;
    return refs;
}

}  // namespace vz::scenes
