#include "editor/grid/VoiceRow.h"

#include <algorithm>
#include <cmath>

#include "appcore/Constants.h"
#include "editor/grid/TrackList.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "persistence/CompositionPersistor.h"
#include "platform/grid/BoxCollider2D.h"
#include "platform/grid/CellGrid.h"
#include "platform/grid/CollisionWorld2D.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/loop/RoutineScheduler.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
constexpr int kVoiceRow = Constants::TRACK_MAX_ROW;

// Walks up from the node to the nearest ancestor carrying a tile, since a collider may sit on a
// child of the tile's node.
AudioPatternTilePresenter05f* presenterOf(const Node* n) {
    for (const Node* p = n; p; p = p->parent())
        if (auto* t = p->getComponent<AudioPatternTilePresenter05f>()) return t;
    return nullptr;
}
}  // namespace

void VoiceRow::followRecording() {
    if (!recording()) return;
    refreshCurrentVoicePatternSizeToIndicatorPos();
    // A recording lasts as long as the primary touch stays down.
    Finger* primary = Input::finger(0);
    if (primary && primary->up && stopVoiceRecording) stopVoiceRecording();
}

// Queries from this cell's centre to the next one's, so it also finds a tile that began in an
// earlier column and reaches this far.
AudioPatternTilePresenter05f* VoiceRow::getPresenterIntersectedByCellAt(Vec3i pos) const {
    CellGrid* cells = grid_.dashGrid;
    if (!cells) return nullptr;
    const Vec3 a = cells->getCellCenterWorld({pos.x, pos.y, 0});
    const Vec3 b = cells->getCellCenterWorld({pos.x + 1, pos.y, 0});
    BoxCollider2D* hit = CollisionWorld2D::main().overlapArea(a.xy(), b.xy());
    return hit ? presenterOf(&hit->node()) : nullptr;
}

int VoiceRow::firstReplacedCol(int col) const {
    if (grid_.presenterAt({col, kVoiceRow, 0}) || getPresenterIntersectedByCellAt({col, kVoiceRow, 0}))
        return col;
    for (int c = col + 1; c <= Constants::TRACK_MAX_COL; ++c)
        if (grid_.presenterAt({c, kVoiceRow, 0})) return c;
    return -1;
}

void VoiceRow::removeVoicePresenterAtColIfAny(int col) {
    // A tile placed at the column itself may be too short to reach the overlap query's span.
    AudioPatternTilePresenter05f* tile = grid_.presenterAt({col, kVoiceRow, 0});
    if (!tile) tile = getPresenterIntersectedByCellAt({col, kVoiceRow, 0});
    if (!tile) return;
    auto* cp = grid_.persistor();
    // An unplaced tile's position may name a cell that another tile holds, so the registered tile
    // must be this very one before removal goes by position.
    if (cp && grid_.presenterAt(tile->gridPos()) == tile)
        cp->destroyPresenterAtGridPos(tile->gridPos(), true);
    else
        tile->node().destroy();  // an unplaced tile floating over the cell
}

bool VoiceRow::createCurrentVoiceRecordPresenterAtCol(int col, const std::string& fileName) {
    auto* cp = grid_.persistor();
    // The take, the tile it replaces at its start and those it runs over: one step.
    if (cp) cp->beginStepGroup(TAKE_STEP_TEXT);
    removeVoicePresenterAtColIfAny(col);
    vz::comp::PatternTile* tile =
        cp ? cp->createNewVoicePresenterAtPos({col, kVoiceRow, 0}, fileName) : nullptr;
    currentVoiceRecordPresenterNode = tile ? &tile->node() : nullptr;
    // Not stored: the tile it replaced comes back.
    if (!tile && cp) cp->discardStepGroup();
    return tile != nullptr;
}

AudioPatternTilePresenter05f* VoiceRow::currentVoiceRecordPresenter() const {
    Node* n = currentVoiceRecordPresenterNode.get();
    return n ? n->getComponent<AudioPatternTilePresenter05f>() : nullptr;
}

Routine VoiceRow::reinitCurrentVoiceRecordPresenterRoutine() {
    // The take is saved: its step is complete now, not when the routine first runs (a next take
    // may begin before that).
    if (auto* cp = grid_.persistor()) cp->endStepGroup();
    return reloadTakeRoutine();
}

Routine VoiceRow::reloadTakeRoutine() {
    if (AudioPatternTilePresenter05f* tile = currentVoiceRecordPresenter()) {
        // The load runs on the tile, so that it ends with the tile when a new take replaces it
        // before the file has been read.
        NodeRef alive(&tile->node());
        const RoutineId load = tile->startRoutine(tile->reloadAudioClip());
        co_await WaitUntil{[alive, load] { return !alive || !RoutineScheduler::main().isRunning(load); }};
    }
    if (auto* cp = grid_.persistor()) cp->trackListWasChanged(true);
}

void VoiceRow::cancelVoiceRecording() {
    AudioPatternTilePresenter05f* tile = currentVoiceRecordPresenter();
    auto* cp = grid_.persistor();
    if (!cp) return;
    // A take given up before it was saved is undone as a whole: what it replaced comes back, and
    // nothing is left to redo.
    if (cp->inStepGroup()) {
        cp->discardStepGroup();
        return;
    }
    if (tile) cp->destroyPresenterAtGridPos(tile->gridPos(), true);
}

void VoiceRow::refreshCurrentVoicePatternSizeToIndicatorPos() {
    AudioPatternTilePresenter05f* tile = currentVoiceRecordPresenter();
    if (!tile) return;
    const float t = grid_.playPosition.indicatorTimePos;
    const float b = static_cast<float>(grid_.playPosition.barLengthMs) / 1000.f;
    tile->refresh(std::clamp(t - b * static_cast<float>(tile->gridPos().x), 0.001f,
                             grid_.playPosition.totalTrackListLengthSeconds));
    const int c = static_cast<int>(std::floor(t / b));
    curIndicatorCol = c;
    if (c == prevIndicatorCol) return;
    prevIndicatorCol = c;
    AudioPatternTilePresenter05f* other = grid_.presenterAt({c, kVoiceRow, 0});
    if (other && other != tile)
        if (auto* cp = grid_.persistor()) cp->destroyPresenterAtGridPos({c, kVoiceRow, 0}, true);
}

}  // namespace orlenti::Vesmira::comp::TrackList
