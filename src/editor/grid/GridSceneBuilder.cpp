#include "editor/grid/GridSceneBuilder.h"

#include <optional>
#include <string>

#include "editor/camera/TLDragCamera.h"
#include "editor/grid/DropHint.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/ClearTrackListConfirmationPopupMB.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/PatternPopup.h"
#include "editor/tiles/PatternPopupMarks.h"
#include "editor/transport/PlayPositionMarker.h"
#include "palette/PackInfo.h"
#include "persistence/CompositionPersistor.h"
#include "platform/input/Selectable.h"
#include "platform/render/Camera.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
const Color kPanel = Color::rgba8(24, 26, 34);
const Color kCard = Color::rgba8(40, 43, 56);
const Color kButton = Color::rgba8(64, 70, 92);
const Color kDanger = Color::rgba8(186, 60, 72);  // kText on it reads at 4.8:1
const Color kText{0.93f, 0.94f, 0.97f, 1};

// The node itself carries the image, so callers can add further components to it or hang children
// on it. A radius of 0 leaves the corners square.
Node* panel(Node* parent, const std::string& name, RectTransform rect, Color color, float radius = 0) {
    Node* n = Node::createUI(name, parent);
    n->rect = rect;
    auto* img = n->addComponent<UIImage>();
    img->color = color;
    img->cornerRadius = radius;
    return n;
}

// Fills its parent by default, which suits a button; a caller that wants the text elsewhere
// replaces the rect afterwards, as the clear popup does for its title.
Node* label(Node* parent, const std::string& text, float size) {
    Node* n = Node::createUI("Label", parent);
    n->rect = RectTransform::stretch();
    auto* t = n->addComponent<UIText>();
    t->text = text;
    t->fontSize = size;
    t->color = kText;
    return n;
}

// Button and background image share one node, and the text is a child of it.
Button* button(Node* parent, const std::string& name, const std::string& text, RectTransform rect,
               Color color) {
    Node* n = panel(parent, name, rect, color, 22);
    label(n, text, 40);
    return n->addComponent<Button>();
}

// The colour of a pattern's group in the open pack, when a pack's content is there.
std::optional<Color> openPackGroupColor(const Packs::AudioPatternSO& p) {
    auto* editor = vz::comp::TrackListEditorMB::I;
    const vz::so::PackInfo* info = editor ? editor->packChoice().currentPackInfo() : nullptr;
    if (!info || !info->pack) return std::nullopt;
    for (const auto& g : info->pack->groups)
        if (g && g->assetName == p.groupName) return g->color.withAlpha(1);
    return std::nullopt;
}

void buildPatternPopup(GridScene& s, Node* parent) {
    Node* root = Node::createUI("PatternPopup", parent);
    root->rect = RectTransform::stretch();
    Node* container = Node::createUI("containerRT", root);
    container->rect = RectTransform::at({0, 0}, {0, 0}, {0, 0});
    container->rect.pivot = {0.5f, 0.5f};
    Node* visible =
        panel(container, "visiblePart", RectTransform::at({0.5f, 0.5f}, {0, 0}, {600, 180}), kCard, 28);
    auto* pp = root->addComponent<PatternPopup>(*s.trackList);
    pp->containerRT = container;
    pp->visiblePart = visible;
    const char* names[3] = {"PlayButton", "DuplicateButton", "RemoveButton"};
    const char* texts[3] = {"Play", "Copy", "Remove"};
    Button* buttons[3];
    for (int i = 0; i < 3; ++i) {
        // A finger's height each (48 dp).
        RectTransform r = RectTransform::at({0, 0.5f}, {20 + i * 190.f, 0}, {180, 144});
        r.pivot = {0, 0.5f};
        buttons[i] = button(visible, names[i], texts[i], r, i == 2 ? kDanger : kButton);
    }
    pp->playButton = buttons[0];
    pp->duplicateButton = buttons[1];
    pp->removeButton = buttons[2];
    s.patternPopup = pp;
    s.patternPopupView = root->addComponent<UIPopup>("Popup", "PatternPopup");
    s.patternPopupView->animationSeconds = 0.15f;
}

void buildClearPopup(GridScene& s, Node* parent) {
    Node* root =
        panel(parent, "ClearTrackListConfirmationPopup", RectTransform::stretch(), Color{0, 0, 0, 0.5f});
    Node* card = panel(root, "Card", RectTransform::at({0.5f, 0.5f}, {0, 0}, {860, 460}), kCard, 36);
    Node* title = label(card, "Clear the whole composition?", 48);
    title->rect = RectTransform::at({0.5f, 1}, {0, -110}, {800, 120});
    Node* undoNote = label(card, ClearTrackListConfirmationPopupMB::UNDO_TEXT, 36);
    undoNote->setName("UndoNote");
    undoNote->rect = RectTransform::at({0.5f, 1}, {0, -215}, {800, 70});
    auto* mb = root->addComponent<ClearTrackListConfirmationPopupMB>(*s.editor->cp);
    // Centred on the quarter points: at() puts the pivot on the anchor, which would push the
    // two buttons into each other.
    RectTransform cancelRect = RectTransform::at({0.25f, 0}, {0, 110}, {340, 120});
    RectTransform confirmRect = RectTransform::at({0.75f, 0}, {0, 110}, {340, 120});
    cancelRect.pivot = confirmRect.pivot = {0.5f, 0.5f};
    mb->cancelButton = button(card, "CancelButton", "Cancel", cancelRect, kButton);
    mb->confirmButton = button(card, "ConfirmButton", "Clear", confirmRect, kDanger);
    s.clearPopup = mb;
    s.clearPopupView = root->addComponent<UIPopup>("Popup", "ClearTrackListConfirmationPopup");
}
}  // namespace

GridScene GridSceneBuilder::build(const GridSceneOptions& o) {
    GridScene s;

    // UI: canvas and bars.
    s.canvas = o.canvas;
    if (!s.canvas) {
        s.canvas = Node::createUI("Canvas", nullptr);
        s.canvas->rect = RectTransform::stretch();
    }
    s.topRectUI = o.topRectUI;
    if (!s.topRectUI) {
        RectTransform r = RectTransform::stretch();
        r.anchorMin = {0, 1};
        r.pivot = {0.5f, 1};
        r.sizeDelta = {0, o.topBarHeight};
        r.anchoredPosition = {0, 0};
        s.topRectUI = panel(s.canvas, "TopBar", r, kPanel);
    }
    s.topButtonsUI = o.topButtonsUI ? o.topButtonsUI : s.topRectUI;
    s.bottomRectUI = o.bottomRectUI;
    if (!s.bottomRectUI) {
        RectTransform r = RectTransform::stretch();
        r.anchorMax = {1, 0};
        r.pivot = {0.5f, 0};
        r.sizeDelta = {0, o.bottomBarHeight};
        r.anchoredPosition = {0, 0};
        s.bottomRectUI = panel(s.canvas, "BottomPanel", r, kPanel);
    }

    // The camera and its editor parts.
    s.cameraNode = o.cameraNode;
    if (!s.cameraNode) {
        s.cameraNode = Node::create("MainCamera");
        s.cameraNode->position = {0, 0, -10};
    }
    s.camera = s.cameraNode->getComponent<Camera>();
    if (!s.camera) s.camera = s.cameraNode->addComponent<Camera>();
    s.camera->orthographicSize = o.orthographicSize;
    s.cameraSelectable = s.cameraNode->getComponent<Selectable>();
    if (!s.cameraSelectable) s.cameraSelectable = s.cameraNode->addComponent<Selectable>();

    // The grid world: the play position marker and the header container beside the grid.
    Node* world = o.world;
    s.indicator = Node::create("PlayIndicator", world);
    s.indicator->layer = "Patterns";
    s.indicator->order = 50;
    auto* marker = s.indicator->addComponent<PlayPositionMarker>();
    marker->color = Color::rgba8(255, 214, 102);
    marker->bottomY = 0;
    marker->topY = static_cast<float>(Constants::TRACK_ROWS_COUNT);
    s.headers = Node::create("ColumnHeaders", world);

    s.dragCamera = s.cameraNode->addComponent<TLDragCamera>();
    s.dragCamera->indicatorTransform = s.indicator;
    s.editor = s.cameraNode->addComponent<vz::comp::TrackListEditorMB>();
    s.editor->choosePackWhenStarted = false;  // a stand-alone grid has no catalogue to open
    // Made with the screen, not when it wakes (a scene loaded in the background wakes later): the
    // grid and the undo controls are given it now.
    if (!s.editor->cp) s.editor->cp = s.cameraNode->addComponent<vz::comp::CompositionPersistor>();

    // The grid component, given the editor screen it works for, wired before it wakes.
    s.gridNode = Node::create("TrackList", world);
    s.gridNode->setActive(false);
    s.trackList = s.gridNode->addComponent<TrackList>(
        *s.editor, GridScenery{.mainCamera = *s.camera,
                               .mcTransform = *s.cameraNode,
                               .tlDragCamera = *s.dragCamera,
                               .tlDragCameraSelectable = *s.cameraSelectable,
                               .topButtonsUI = *s.topButtonsUI,
                               .bottomRectUI = *s.bottomRectUI,
                               .topRectUI = *s.topRectUI,
                               .iTransform = *s.indicator,
                               .columnHeadersContainer = *s.headers});
    s.editor->trackList = s.trackList;
    TrackList* tl = s.trackList;
    // Tiles wear their group's colour (their labels and the drop outline read it).
    tl->presenterTemplate.groupColor = openPackGroupColor;
    tl->voiceRow.voiceRowMarkImage = o.voiceRowMark;
    s.gridNode->setActive(true);

    // Marks over all tiles, under the play position marker: where dragged tiles would land,
    // the pattern popup's tile and the copies waiting to be placed.
    Node* dropHint = Node::create("DropHint", world);
    dropHint->layer = "Patterns";
    dropHint->order = 45;
    s.dropHint = dropHint->addComponent<DropHint>(*s.trackList);
    Node* popupMarks = Node::create("PatternPopupMarks", world);
    popupMarks->layer = "Patterns";
    popupMarks->order = 40;
    s.popupMarks = popupMarks->addComponent<PatternPopupMarks>(*s.trackList);

    Node* popups = o.popups ? o.popups : s.canvas;
    buildPatternPopup(s, popups);
    buildClearPopup(s, popups);
    return s;
}

}  // namespace orlenti::Vesmira::comp::TrackList
