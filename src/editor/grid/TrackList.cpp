#include "editor/grid/TrackList.h"

#include <memory>

#include "editor/camera/TLDragCamera.h"
#include "editor/grid/DashGridRenderer.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/OneShotTilePlayer.h"
#include "editor/tiles/PatternPopup.h"
#include "palette/PackInfo.h"
#include "persistence/CompositionPersistor.h"
#include "platform/core/Log.h"
#include "platform/grid/CellGrid.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/UIPopup.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;
using vz::comp::TrackListEditorMB;

TrackList* TrackList::I = nullptr;

TrackList::TrackList(TrackListEditorMB& editor, const GridScenery& scenery)
    : scene(scenery), editor_(editor) {
    if (editor_.cp) editor_.cp->grid = this;
}

// ---------------------------------------------------------------------------------- lifecycle

void TrackList::awake() {
    I = this;
    voiceDashTile.fill = {1, 0.55f, 0.62f, 0.05f};
    voiceDashTile.dash = {1, 0.55f, 0.62f, 0.22f};
    tileSelector.camera = &scene.mainCamera;
}

void TrackList::onEnable() {
    whileEnabled(Input::onFingerDown().connect([this](Finger& f) { FingerDownHandle(f); }));
    // The finger of a drag may never come back up once the app is away.
    whileEnabled(Signals::get<AppSentToBackground>().connect([this] { putBackDraggedTiles(); }));
    transport.enable();
}

void TrackList::onDisable() {
    putBackDraggedTiles();
    transport.disable();
}

void TrackList::onDestroy() {
    // A newer grid may have taken the pointer in its awake; it must not be cleared then.
    if (I == this) I = nullptr;
}

void TrackList::start() { startRoutine(gridStartRoutine()); }

Routine TrackList::gridStartRoutine() {
    dashGrid = node().addComponent<CellGrid>();
    co_await NextFrame{};

    if (auto* cp = persistor())
        cp->onTrackListChangeHandle = [this] { tilePopup.startClearAllButtonRenderCheck(); };
    dashGridRenderer = node().addComponent<DashGridRenderer>();
    dashGridRenderer->grid = dashGrid;
    dashGridRenderer->tiles = {nullptr, &dashTile, &voiceDashTile};
    dashGrid->setSize({trackMaxCol + 1, trackMaxRow + 1, 1});
    dashGrid->boxFill(DashGridRenderer::VOICE_DASH_TILE, {0, 0, 0}, {trackMaxCol, trackMaxRow, 0});
    dashGrid->boxFill(DashGridRenderer::DASH_TILE, {0, 0, 0}, {trackMaxCol, trackMaxRow - 1, 0});
    preparePresentersGrid();
    voiceRow.voiceRowMark = Node::create("VoiceRowMark", &node());
    voiceRow.voiceRowMark->setWorldPosition(dashGrid->getCellCenterWorld({0, trackMaxRow, 0}));
    auto* mark = voiceRow.voiceRowMark->addComponent<SpriteRenderer>();
    mark->image = voiceRow.voiceRowMarkImage;
    mark->size = dashGrid->worldCellSize() * 0.55f;
    mark->cornerRadius = voiceRow.voiceRowMarkImage ? 0.f : mark->size.x / 2;
    mark->color = {1, 0.55f, 0.62f, 0.45f};
    co_await NextFrame{};

    camera.computeCameraLimits();
    playPosition.placeOrigin();
    startupDone_ = true;
    co_await NextFrame{};
}

void TrackList::preparePresentersGrid() {
    // Cell centres are pushed out by half a cell to get the outer corners: a centre at 0.5 with
    // cells 1 wide gives an edge at 0.
    const Vec2 cs = dashGrid->worldCellSize();
    const Vec3 bl = dashGrid->getCellCenterWorld({0, 0, 0});
    const Vec3 tr = dashGrid->getCellCenterWorld({trackMaxCol, trackMaxRow, 0});
    gridBL_pos = {bl.x - cs.x / 2, bl.y - cs.y / 2, bl.z};
    gridTR_pos = {tr.x + cs.x / 2, tr.y + cs.y / 2, tr.z};
    // Reaches only tiles made from the template after this point.
    presenterTemplate.cellWidth = cs.x;
}

float TrackList::cellWidth() const { return dashGrid ? dashGrid->worldCellSize().x : 1.f; }

void TrackList::update() {
    transport.bindTransportHandlers();
    mix.sync();
    if (transport.isPlaying()) transport.followPlayback();
}

void TrackList::lateUpdate() {
    voiceRow.followRecording();
    headers.placeHeaderContainer();
}

// ---------------------------------------------------------------------------------- cells

Vec3i TrackList::getGridPosByScreenPosition(Vec2 screenPosition) const {
    if (!dashGrid) return {};
    return dashGrid->worldToCell(camera.worldOfScreen(screenPosition));
}

Vec3i TrackList::getGridPosByFinger(const Finger& finger) const {
    return getGridPosByScreenPosition(finger.screenPosition);
}

// Null for an empty cell, for a tile of another type, and without a persistor. Tiles being dragged
// are found through allPresenters instead.
AudioPatternTilePresenter05f* TrackList::presenterAt(Vec3i pos) const {
    auto* cp = persistor();
    return cp ? dynamic_cast<AudioPatternTilePresenter05f*>(cp->getPresenterAtGridPos(pos)) : nullptr;
}

// Goes by the node tree, not by the records, so it includes tiles in the air and copies not yet
// placed.
std::vector<AudioPatternTilePresenter05f*> TrackList::allPresenters() const {
    std::vector<AudioPatternTilePresenter05f*> out;
    Node* parent = dashGrid ? &dashGrid->node() : &node();
    for (size_t i = 0; i < parent->childCount(); ++i) {
        Node* c = parent->child(i);
        // A node already marked as destroyed can still be in the child list.
        if (c->destroyed()) continue;
        if (auto* t = c->getComponent<AudioPatternTilePresenter05f>()) out.push_back(t);
    }
    return out;
}

// The CellGrid is a component of this same node, so either branch gives the parent that
// allPresenters searches.
AudioPatternTilePresenter05f* TrackList::newPresenterAt(Vec3 p) const {
    return presenterTemplate.instantiate(
        p, dashGrid ? &dashGrid->node() : &const_cast<TrackList*>(this)->node());
}

// ---------------------------------------------------------------------------------- clearing

void TrackList::applyTrackMix(const vz::orm::TrackMix& m) {
    mix.takeStored(m.rowNumber, {static_cast<float>(m.volume), m.mute != 0, m.solo != 0});
}

// Destroys every tile under the grid node, placed ones included, and leaves the persistor's
// records alone.
void TrackList::clearNotInGridPresenters() {
    for (AudioPatternTilePresenter05f* t : allPresenters()) t->node().destroy();
}

void TrackList::FingerDownHandle(Finger& finger) {
    Selectable* picked = tileSelector.selectWithFinger(finger);
    // A touch on a copy not placed yet moves the copy, not the view.
    if (auto* tile = picked ? picked->node().getComponent<AudioPatternTilePresenter05f>() : nullptr;
        tile && tile->isLooseCopy())
        return;
    if (!finger.startedOverGui) scene.tlDragCameraSelectable.select(finger);
}

// ---------------------------------------------------------------------------------- persistor side

vz::comp::CompositionPersistor* TrackList::persistor() const { return editor_.cp; }

vz::so::PackPatternRows* TrackList::currentPackInfo() { return editor_.packChoice().currentPackInfo(); }

vz::comp::PatternTile* TrackList::createPackPatternTile(const std::string& groupName, int numberInGroup,
                                                        int patternID) {
    if (!createPatternSO) {
        Log::error("TrackList: no pack content to make pattern tiles from");
        return nullptr;
    }
    Packs::AudioPatternSOPtr pattern = createPatternSO(groupName, numberInGroup);
    // An unknown group or number gives null without a log entry, so the caller has to check.
    if (!pattern) return nullptr;
    pattern->patternID = patternID;
    // The corner is only a first place; the later drop moves the tile to its cell.
    AudioPatternTilePresenter05f* tile = newPresenterAt(gridBL_pos);
    tile->setAudioPattern(pattern);
    return tile;
}

vz::comp::PatternTile* TrackList::createVoicePatternTile(const std::string& fileName, int numberInGroup,
                                                         int patternID) {
    auto pattern = std::make_shared<Packs::AudioPatternSO>();
    pattern->sprite = editor_.voicePatternSprite;
    pattern->patternMark = Constants::TAG_VOICE;
    pattern->packName = Constants::TAG_VOICE;
    pattern->groupName = fileName;
    pattern->patternID = patternID;
    pattern->numberInGroup = numberInGroup;
    AudioPatternTilePresenter05f* tile = newPresenterAt(gridBL_pos);
    tile->setAudioPattern(pattern);
    return tile;
}

}  // namespace orlenti::Vesmira::comp::TrackList
