#include "scenes/EditorView.h"

#include <cmath>
#include <string>

#include "editor/camera/ScrollUpButton.h"
#include "editor/camera/TLDragCamera.h"
#include "editor/grid/GridSceneBuilder.h"
#include "editor/grid/SongOverview.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/EditHistoryMB.h"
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
#include "platform/ui/ScrollEdgeFade.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Art.h"
#include "scenes/Icons.h"
#include "scenes/Layout.h"
#include "scenes/PackTitleLabel.h"
#include "scenes/Theme.h"
#include "scenes/TrackMixView.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;
namespace tl = orlenti::Vesmira::comp::TrackList;

namespace {
constexpr float kTopBar = 200;
// The song overview's band under the top bar's buttons, part of the bar.
constexpr float kOverviewBand = 100;
// Counted from the panel's top, the groups take 18 to 168, the patterns 182 to 382 and the
// transport 400 to 610. A strip that grows by more than 18 runs into the transport unless this
// height grows too.
constexpr float kBottomPanel = 640;
constexpr float kGroupRow = 150;
constexpr float kPatternRow = 200;

Node* icon(Node* parent, const std::string& name, RectTransform r, const char* file, Color c) {
    return Widgets::image(parent, name, r, Icons::get(file), c);
}

// A round button with an icon; the icon is the button's image (swapped by two-state looks).
Button* roundButton(Node* parent, const std::string& name, RectTransform r, const char* file, Color bg,
                    Color fg, float iconSize) {
    // Half the width as corner radius gives a circle as long as the rect is square: 112 wide gives
    // a radius of 56.
    Node* n = Widgets::panel(parent, name, bg, r.sizeDelta.x / 2);
    n->rect = r;
    Widgets::touchArea(n);
    auto* b = n->addComponent<Button>();
    b->pressedScale = 0.92f;
    b->disabledAlpha = 0.35f;
    // The icon, not the disc, is the target graphic. wireTransport passes it on for the loop
    // button, so the tint there changes the icon and leaves the disc alone.
    b->targetGraphic =
        icon(n, "Icon", Layout::centre(0, 0, iconSize, iconSize), file, fg)->getComponent<UIImage>();
    return b;
}

// Makes a blank chip for the groups strip. The highlight is created first so that the colour bar
// and the name are drawn over it.
GroupTVCell* groupCell(Node* parent) {
    Node* c = Node::createUI("GroupTVCell", parent);
    auto* hit = c->addComponent<UIImage>();
    hit->color = {0, 0, 0, 0};
    auto* cell = c->addComponent<GroupTVCell>();
    Node* bg = Widgets::panel(c, "Selected", Theme::panelLight, 30);
    bg->rect = RectTransform::stretch(4, 10, 4, 10);
    bg->getComponent<UIImage>()->raycastTarget = false;
    // A new chip starts unselected; the cell gets the highlight's node, not its image, so it can
    // switch the whole node on.
    bg->setActive(false);
    cell->mainImage = bg;
    Node* dot = Widgets::panel(c, "Colour", Theme::accent, 9);
    dot->rect = Layout::centre(-94, 0, 12, 56);
    dot->getComponent<UIImage>()->raycastTarget = false;
    cell->groupColorIndicator = dot->getComponent<UIImage>();
    // Broken at spaces only: a word too long for the chip, or a third line, is drawn smaller instead.
    cell->groupNameUI = Widgets::text(
        c, "Name", RectTransform::stretch(36, 12, 8, 12), "",
        {.size = 36, .color = Theme::textDim, .bold = true, .lines = 3, .minSize = Theme::minTextSize});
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
    // The lifted chip's shadow: a soft dark plate under the chip, a little lower.
    Node* shadow = Widgets::panel(c, "Shadow", Color{0, 0, 0, 0.45f}, 18);
    shadow->rect = RectTransform::stretch(1, 0, 1, 14);
    shadow->getComponent<UIImage>()->raycastTarget = false;
    shadow->setActive(false);
    cell->shadow = shadow;
    Node* img = Widgets::panel(c, "Image", Theme::panelLight, 0);
    img->rect = RectTransform::stretch(5, 8, 5, 8);
    img->getComponent<UIImage>()->raycastTarget = false;
    cell->mainImage = img->getComponent<UIImage>();
    cell->numberText = Widgets::text(img, "Number", Layout::topLeft(10, 8, 60, 52), "",
                                     {.size = 40, .color = Theme::text, .bold = true});
    // Colours of the number, mark, play mark and level bars follow the group's (PatternCellTint).
    cell->markText = Widgets::text(img, "Mark", Layout::bottomLeft(10, 8, 64, 44), "",
                                   {.size = Theme::minTextSize, .color = Theme::text, .bold = true});
    Node* play = icon(img, "PlayMark", Layout::topRight(6, 12, 22, 22), "play", Color{1, 1, 1, 0.7f});
    cell->playIndicator = play;
    Node* bars[3];
    for (int i = 0; i < 3; ++i) {
        Node* b = Widgets::panel(img, "Level" + std::to_string(i + 1), Theme::text, 3);
        // Above the mark (the bars rise at most 32 units): they never cover the chip's label.
        b->rect = Layout::bottomRight(12 + (2 - i) * 12, 62, 8, 6.4f);
        b->getComponent<UIImage>()->raycastTarget = false;
        b->setActive(false);
        bars[i] = b;
    }
    cell->indicator1 = bars[0];
    cell->indicator2 = bars[1];
    cell->indicator3 = bars[2];
    return cell;
}

// Makes one of the palette's horizontal lists, without cells; wirePalette gives the cell template
// to the controller that owns the list's content.
TableView* strip(Node* parent, const std::string& name, float y, float h) {
    Node* n = Node::createUI(name, parent);
    n->rect = Layout::topBand(y, h);
    auto* t = n->addComponent<TableView>();
    t->setOrientation(TableView::Orientation::Horizontal);
    t->setTopMargin(22);
    return t;
}

// Fades over a strip's ends, shown while more of it lies past them: siblings placed over the
// strip, after it, so that they are drawn over its cells.
void edgeFades(TableView* list) {
    // Needs the list's final rect, which is copied once: a list moved or resized later would leave
    // its fades behind.
    Node* over = Node::createUI(list->node().name() + "Fades", list->node().parent());
    over->rect = list->node().rect;
    auto side = [&](const char* name, float anchorX, float w, uint32_t from, uint32_t to) {
        RectTransform r;
        // Anchors from 0 to 1 with no extra height make the fade as tall as the strip. Anchor and
        // pivot share the same x, so it grows inwards from the left end at 0 and from the right
        // end at 1.
        r.anchorMin = {anchorX, 0};
        r.anchorMax = {anchorX, 1};
        r.pivot = {anchorX, 0.5f};
        r.sizeDelta = {w, 0};
        Node* n = Widgets::image(over, name, r, Art::sideGradient(32, 4, from, to));
        n->setActive(false);
        return n;
    };
    // Rounds a channel from 0..1 to 0..255, so 0.5 becomes 128. A value above 1 would spill into
    // the neighbouring channel when shifted.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    // Packed as RGBA. The clear end keeps the panel's red, green and blue with an alpha of 0, so
    // the gradient changes in opacity alone and does not darken on its way.
    const uint32_t clear =
                       byte(Theme::panel.r) << 24 | byte(Theme::panel.g) << 16 | byte(Theme::panel.b) << 8,
                   panel = clear | 0xFFu;
    auto* fade = list->node().addComponent<ScrollEdgeFade>();
    // The opaque side faces outwards at both ends, hence the swapped colours.
    fade->startFade = side("StartFade", 0, 90, panel, clear);
    fade->endFade = side("EndFade", 1, 150, clear, panel);
}

// The top bar: the way back to the catalogue, undo and redo, the pack's title, the play position's
// time, export and clear-all.
struct TopBar {
    Node* node = nullptr;
    Button* back = nullptr;
    Button* undo = nullptr;
    Button* redo = nullptr;
    Button* exportButton = nullptr;
    Button* clear = nullptr;
    Label* title = nullptr;
};

TopBar buildTopBar(Node* ev) {
    TopBar bar;
    bar.node = Widgets::panel(ev, "TopBar", Theme::panel);
    bar.node->rect = Layout::topBand(0, kTopBar + kOverviewBand);
    Node* back = Widgets::panel(bar.node, "PackButton", Theme::panelLight, 40);
    back->rect = Layout::topLeft(28, 44, 236, 112);
    Widgets::touchArea(back);
    bar.back = back->addComponent<Button>();
    icon(back, "Icon", Layout::topLeft(18, 28, 56, 56), "back", Theme::text);
    Widgets::text(back, "Label", Layout::topLeft(74, 26, 146, 60), "Packs",
                  {.size = 38, .color = Theme::text, .bold = true});
    bar.undo = roundButton(bar.node, "UndoButton", Layout::topLeft(284, 44, 112, 112), "undo",
                           Theme::panelLight, Theme::text, 56);
    bar.redo = roundButton(bar.node, "RedoButton", Layout::topLeft(428, 44, 112, 112), "redo",
                           Theme::panelLight, Theme::text, 56);
    bar.title = Widgets::text(bar.node, "PackTitle", Layout::topLeft(556, 40, 236, 64), "",
                              {.size = 42,
                               .color = Theme::text,
                               .bold = true,
                               .align = TextAlign::Center,
                               .minSize = Theme::minTextSize});
    Label* time = Widgets::text(bar.node, "Time", Layout::topLeft(556, 108, 236, 52), "00:00",
                                {.size = 36, .color = Theme::textDim, .align = TextAlign::Center});
    time->node().addComponent<tl::IndicatorPositionTime>()->label = time;
    bar.exportButton = roundButton(bar.node, "ExportButton", Layout::topRight(164, 44, 112, 112), "export",
                                   Theme::panelLight, Theme::text, 56);
    bar.clear = roundButton(bar.node, "ClearAllButton", Layout::topRight(28, 44, 112, 112), "trash",
                            Theme::panelLight, Theme::text, 56);
    Widgets::panel(bar.node, "Hairline", Theme::hairline)->rect = Layout::bottomBand(0, 2);
    return bar;
}

// The bottom panel: the palette's two strips (groups, then their patterns) over the transport.
struct BottomPanel {
    Node* node = nullptr;
    TableView* groupsList = nullptr;
    TableView* patternsList = nullptr;
    Button* mic = nullptr;
    Button* play = nullptr;
    Button* loop = nullptr;
};

// Creates the lists and buttons without behaviour. wirePalette and wireTransport take the returned
// pointers once the grid exists.
BottomPanel buildBottomPanel(Node* ev) {
    BottomPanel panel;
    panel.node = Widgets::panel(ev, "BottomPanel", Theme::panel);
    panel.node->rect = Layout::bottomBand(0, kBottomPanel);
    Widgets::panel(panel.node, "Hairline", Theme::hairline)->rect = Layout::topBand(0, 2);
    panel.groupsList = strip(panel.node, "GroupsTV", 18, kGroupRow);
    // Has to follow the list's creation at once, so that the fades come directly after it among
    // the panel's children.
    edgeFades(panel.groupsList);
    panel.patternsList = strip(panel.node, "PatternsTV", 18 + kGroupRow + 14, kPatternRow);
    Node* transport = Node::createUI("Transport", panel.node);
    transport->rect = Layout::bottomBand(30, 210);
    panel.mic = roundButton(transport, "MicButton", Layout::centre(-300, 0, 140, 140), "mic",
                            Theme::panelLight, Theme::text, 64);
    // DesktopKeys looks up PlayPauseButton and LoopButton by name, so renaming either one disables
    // its key.
    panel.play = roundButton(transport, "PlayPauseButton", Layout::centre(0, 0, 190, 190), "play",
                             Theme::accent, Theme::text, 92);
    panel.loop = roundButton(transport, "LoopButton", Layout::centre(300, 0, 140, 140), "loop",
                             Theme::panelLight, Theme::textDim, 66);
    return panel;
}

// The button that brings the view back up after a swipe down the grid; hidden until then.
comp::ScrollUpButton* buildScrollUp(Node* ev, Node* bottom) {
    Node* up = Widgets::panel(ev, "ScrollUpButton", Theme::panelLight, 55);
    // Offset by the bottom panel's full height, so the button stands right on top of the panel.
    up->rect = Layout::bottomRight(40, kBottomPanel, 110, 110);
    auto* upButton = up->addComponent<Button>();
    icon(up, "Icon", Layout::centre(0, 2, 56, 56), "up", Theme::text);
    auto* scrollUp = up->addComponent<comp::ScrollUpButton>();
    scrollUp->button = upButton;
    // The component gets the bottom panel and its own node to work with. Its pointer is returned
    // because the editor must reach it while the node is inactive.
    scrollUp->controlsRT = bottom;
    scrollUp->rt = up;
    up->setActive(false);
    return scrollUp;
}

// The grid's player, its row sources, and the way it makes pattern descriptors of the open pack.
void wireGridAudio(tl::TrackList* grid, comp::TrackListEditorMB* editor) {
    AudioEngine& audio = Engine::instance().audio();
    grid->transport.myDirector = audio.createDirector("grid");
    for (int r = 0; r < 15; ++r)
        grid->transport.audioSources.push_back(audio.createSource("row " + std::to_string(r)));
    grid->createPatternSO = [editor](const std::string& group,
                                     int n) -> orlenti::Vesmira::Packs::AudioPatternSOPtr {
        so::PackInfo* info = editor->packChoice().currentPackInfo();
        return info ? info->createPatternSO(group, n, false) : nullptr;
    };
}

void wirePalette(const BottomPanel& panel, tl::TrackList* grid, comp::TrackListEditorMB* editor,
                 EditorRefs& refs) {
    auto* groups = panel.node->addComponent<GroupsTVController>();
    groups->tableView = panel.groupsList;
    groups->cellTemplate = [](Node* p) { return groupCell(p); };
    auto* patterns = panel.node->addComponent<PatternsTVController>();
    patterns->tableView = panel.patternsList;
    patterns->cellTemplate = [](Node* p) { return patternCell(p); };
    groups->patternsTVController = patterns;
    grid->dragging.patternsScroller = patterns;
    editor->groupsTVController = groups;
    refs.groups = groups;
    refs.patterns = patterns;
}

void wireTransport(const BottomPanel& panel, tl::TrackList* grid, comp::TrackListEditorView* evc) {
    auto* pp = panel.play->node().addComponent<comp::PlayPauseButtonMB>();
    pp->myButton = panel.play;
    pp->playSprite = Icons::get("play");
    pp->pauseSprite = Icons::get("pause");
    panel.play->onClick.add([grid] { grid->transport.PlayOrPause(false); });
    grid->transport.ppButton = pp;  // the grid follows the player's events with it

    auto* loopState = panel.loop->node().addComponent<comp::TwoStateButtonMB>();
    loopState->imgButton = panel.loop->targetGraphic;
    loopState->selfButton = panel.loop;
    loopState->tint = true;
    loopState->onColor = Theme::accent;
    loopState->offColor = Theme::textDim;
    // The grid binds the loop button's clicks to toggleDirectorLoop while it is enabled.
    grid->transport.loopButton = loopState;
    evc->setDirectorLoop = [grid](bool on) { grid->transport.setDirectorLoop(on); };
    // The voice recording's view wires the mic button; until then it cannot be used.
    panel.mic->setInteractable(false);
}

// The whole song in the top bar's lower band: a tap there jumps, a drag scrubs.
void buildOverview(const TopBar& bar, tl::TrackList& grid, tl::TLDragCamera& drag) {
    Node* n = Node::createUI(tl::SongOverview::NODE_NAME, bar.node);
    n->rect = Layout::topBand(kTopBar - 4, kOverviewBand - 10, 28, 28);
    auto* overview = n->addComponent<tl::SongOverview>(grid, drag);
    overview->background = Theme::background;
    overview->emptyRow = Theme::panelLight.withAlpha(0.45f);
    overview->frameColor = Theme::text.withAlpha(0.9f);
    overview->lineColor = Color::rgba8(255, 214, 102);  // the grid's play marker's
    overview->cornerRadius = 14;
    overview->padding = 8;
}

void wireTopBar(const TopBar& bar, comp::TrackListEditorMB* editor, tl::TrackList* grid) {
    bar.clear->onClick.add([grid] { grid->tilePopup.confirmClearTrackList(); });
    // The export's view wires the export button; until then it cannot be used.
    bar.exportButton->setInteractable(false);
    bar.back->onClick.add([editor] { editor->packChoice().choosePack(true); });
    // The pack's title follows the current pack.
    bar.title->node().addComponent<PackTitleLabel>()->label = bar.title;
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
    const TopBar top = buildTopBar(ev);
    const BottomPanel bottom = buildBottomPanel(ev);
    comp::ScrollUpButton* scrollUp = buildScrollUp(ev, bottom.node);

    // The grid world on the app's camera, with the bars above as its limits.
    tl::GridSceneOptions go;
    go.cameraNode = camera;
    go.world = world;
    go.canvas = canvas;
    go.popups = popups;
    go.topRectUI = top.node;
    go.topButtonsUI = top.node;
    go.bottomRectUI = bottom.node;
    go.voiceRowMark = Icons::get("mic");
    tl::GridScene gs = tl::GridSceneBuilder::build(go);
    auto* editor = gs.editor;
    editor->choosePackWhenStarted = true;
    refs.editor = editor;
    tl::TrackList* grid = gs.trackList;
    wireGridAudio(grid, editor);
    editor->oneShotPlayingIndicator = camera->addComponent<tl::OneShotPlayingIndicator>();

    wirePalette(bottom, grid, editor, refs);
    wireTransport(bottom, grid, evc);
    editor->tabs().tracklistEditorView = refs.tracklistEditorView;
    editor->tabs().curtainView = refs.curtainView;
    editor->swipes().scrollUpButton = scrollUp;
    wireTopBar(top, editor, grid);
    buildOverview(top, *grid, *gs.dragCamera);
    // What undo and redo did, said for a moment over the grid, above the palette.
    Node* toast = Widgets::panel(ev, "UndoToast", Theme::panelLight, 36);
    toast->rect = Layout::bottomBand(kBottomPanel + 36, 96, 120, 120);
    toast->getComponent<UIImage>()->raycastTarget = false;
    Label* toastText = Widgets::text(
        toast, "Text", RectTransform::stretch(24, 8, 24, 8), "",
        {.size = 38, .color = Theme::text, .align = TextAlign::Center, .minSize = Theme::minTextSize});
    refs.history = camera->addComponent<comp::EditHistoryMB>(
        *editor->cp, *grid, comp::EditHistoryMB::Controls{top.undo, top.redo, toast, toastText});
    TrackMixView::build(*grid, ev, top.node, bottom.node->findChild("Transport"), popups);
    refs.exportButton = top.exportButton;
    refs.micButton = bottom.mic;
    return refs;
}

}  // namespace vz::scenes
