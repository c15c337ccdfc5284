#include "editor/grid/TileDragging.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "appcore/AnalyticsManager.h"
#include "appcore/AppSignals.h"
#include "appcore/Util.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/TileLabel.h"
#include "palette/PatternsScroller.h"
#include "persistence/CompositionPersistor.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/grid/BoxCollider2D.h"
#include "platform/grid/CellGrid.h"
#include "platform/grid/CollisionWorld2D.h"
#include "platform/input/Finger.h"
#include "platform/input/Selectable.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;
using vz::comp::TrackListEditorMB;

int TileDragging::tileLengthInCells(const AudioPatternTilePresenter05f& presenter) const {
    const double d = presenter.loopLengthSeconds() > 0 ? presenter.loopLengthSeconds() : 1.0;
    const double bars = d * 1000.0 / grid_.playPosition.barLengthMs;
    // A loop shorter than half a bar still takes its own cell (it is drawn one cell wide).
    return std::max(1, static_cast<int>(std::nearbyint(bars)));
}

bool TileDragging::canDrop(AudioPatternTilePresenter05f* presenter, Vec3i pos) {
    CellGrid* cells = grid_.dashGrid;
    if (!presenter || !cells) return false;
    if (pos.x < 0 || pos.x > grid_.trackMaxCol || pos.y < 0 || pos.y > grid_.trackMaxRow) return false;
    const int n = tileLengthInCells(*presenter);
    const Vec3 a = cells->getCellCenterWorld({pos.x, pos.y, 0});
    const Vec3 e = cells->getCellCenterWorld({pos.x + n - 1, pos.y, 0});
    BoxCollider2D* own = presenter->patternCollider;
    const bool wasOn = own && own->enabled();
    if (own) own->setEnabled(false);
    BoxCollider2D* hit = CollisionWorld2D::main().overlapArea(a.xy(), e.xy());
    if (own) own->setEnabled(wasOn);
    if (hit) return false;
    // A tile held by another finger is still stored at its cells: they are not free.
    if (auto* cp = grid_.persistor())
        for (const auto& [tile, home] : cp->pickedUpTiles()) {
            if (tile == presenter || home.y != pos.y) continue;
            const auto* held = dynamic_cast<const AudioPatternTilePresenter05f*>(tile);
            const int len = held ? tileLengthInCells(*held) : 1;
            if (pos.x <= home.x + len - 1 && home.x <= pos.x + n - 1) return false;
        }
    return true;
}

// The persistor comes first, because after a refusal the tile no longer exists: a caller that gets
// false must not touch presenter again. Without a persistor the tile is placed but not recorded.
bool TileDragging::dropPatternLogic(AudioPatternTilePresenter05f* presenter, Vec3i gridPos, bool changeDB) {
    if (!presenter) return false;
    if (auto* cp = grid_.persistor(); cp && !cp->setPresenterAtGridPos(presenter, gridPos, changeDB))
        return false;  // not stored: the persistor destroyed the tile and told the user
    Node& n = presenter->node();
    if (CellGrid* cells = grid_.dashGrid) {
        // TrackList::allPresenters finds tiles among the children of this node.
        if (n.parent() != &cells->node()) n.setParent(&cells->node());
        n.setWorldPosition(cells->getCellCenterWorld(gridPos));
    }
    // From here on this cell is the tile's home, and the flag below makes returnPatternLogic bring
    // it back instead of destroying it.
    presenter->setGridPos(gridPos);
    presenter->setWasAlreadySuccesfullyDropped(true);
    presenter->calculatePlayIndicatorPosition();
    // Stays silent for drops that do not change the stored composition.
    if (changeDB) Signals::get<vz::DropPattern>().dispatch();
    return true;
}

void TileDragging::dropPatternLogic(vz::comp::PatternTile* tile, Vec3i gridPos, bool changeDB) {
    auto* presenter = dynamic_cast<AudioPatternTilePresenter05f*>(tile);
    if (!presenter) {
        Log::error("TrackList: dropPatternLogic got a tile that is not a pattern tile");
        return;
    }
    dropPatternLogic(presenter, gridPos, changeDB);
}

// The tile may be destroyed in here, so callers must not use it afterwards.
void TileDragging::returnPatternLogic(AudioPatternTilePresenter05f* presenter) {
    if (!presenter) return;
    if (!presenter->wasAlreadySuccesfullyDropped()) {
        presenter->node().destroy();
        return;
    }
    // Still the cell of the last successful drop, as a refused one leaves it alone.
    const Vec3i home = presenter->gridPos();
    // Another finger may have put a tile where this one came from: never two tiles in one slot.
    for (int d = 0; d <= grid_.trackMaxCol; ++d) {
        // Searches outwards, left before right: from column 5 it tries 5, 4, 6, 3, 7. Columns
        // outside the grid are turned down by canDrop. At distance 0 both sides are the same cell,
        // so the second is skipped.
        for (const int x : {home.x - d, home.x + d}) {
            const Vec3i at{x, home.y, 0};
            if (canDrop(presenter, at)) {
                dropPatternLogic(presenter, at, true);
                return;
            }
            if (d == 0) break;
        }
    }
    Log::warning("TrackList: no free cell left in row " + std::to_string(home.y) + ": the tile is removed");
    auto* cp = grid_.persistor();
    // Done while the tile still exists, since it is passed by reference; the change is reported
    // only after the tile is gone.
    if (cp) cp->forgetPickedUpTile(*presenter);
    presenter->node().destroy();
    if (cp) cp->trackListWasChanged(true);
}

void TileDragging::putBackDraggedTiles() {
    // allPresenters returns its own list, so tiles can be destroyed or moved to another parent
    // during the loop.
    for (AudioPatternTilePresenter05f* t : grid_.allPresenters()) {
        if (!t->dragFinger) continue;
        if (t->tileSelectable) t->tileSelectable->deselect();
        t->renderStatic();  // lets go of the finger
        // Once for each tile let go of, so the counter falls in step.
        removeFromDragging();
        returnPatternLogic(t);
    }
}

bool TileDragging::gridVisibleAt(Vec2 screenPosition) const {
    float top = 0, bottom = 0;
    if (!grid_.camera.gridWindowPx(top, bottom)) return true;  // no bars: the grid fills the screen
    return screenPosition.y > top && screenPosition.y < bottom;
}

void TileDragging::tryDropPatternLogic(Finger& finger, AudioPatternTilePresenter05f* presenter) {
    removeFromDragging();
    vz::AnalyticsManager::LogFirstTryMovePattern();
    grid_.editor().lastUsedAPSO = presenter->audioPattern();
    CellGrid* cells = grid_.dashGrid;
    const Vec3i cell = cells ? cells->worldToCell(presenter->node().worldPosition()) : Vec3i{};
    // Over the palette or a bar the cell under the tile is hidden: that is no drop.
    if (!gridVisibleAt(finger.screenPosition) || !canDrop(presenter, cell)) {
        onDropRefused.dispatch(presenter, cell);
        returnPatternLogic(presenter);
        return;
    }
    if (!dropPatternLogic(presenter, cell, true)) return;
    vz::AnalyticsManager::LogFirstMovePattern();
    if (grid_.transport.isPlaying()) grid_.transport.PlayOrPause(false);
}

void TileDragging::beginDragLogic(Finger& finger, AudioPatternTilePresenter05f* presenter) {
    grid_.scene.tlDragCameraSelectable.deselect();
    // The stored cell stays until the drop stores the move.
    if (presenter->wasAlreadySuccesfullyDropped())
        if (auto* cp = grid_.persistor(); cp && !cp->pullPresenterAtGridPos(presenter->gridPos()))
            return;  // no composition is open: the tile stays
    presenter->StartDragFromCode(finger);
}

AudioPatternTilePresenter05f* TileDragging::CreateNewPatternInTrackList(
    const Packs::AudioPatternSOPtr& pattern, const std::string& numberText, const std::string& markText,
    Finger& finger) {
    const float len =
        pattern && pattern->audioClip ? static_cast<float>(pattern->audioClip->lengthSeconds()) : 1.f;
    const float d = vz::Util::roundAudioLength(len);
    const float w = d * 1000.f / static_cast<float>(grid_.playPosition.barLengthMs) * 0.25f;
    const Vec3 under = grid_.camera.worldOfScreen(finger.screenPosition);
    AudioPatternTilePresenter05f* tile = grid_.newPresenterAt({under.x - w, under.y + 1, under.z + 1});
    tile->setAudioPattern(pattern);
    if (tile->patternNumberLabel) tile->patternNumberLabel->text = numberText;
    if (tile->patternNameLabel) tile->patternNameLabel->text = markText;
    tile->StartDragFromCode(finger);
    return tile;
}

bool TileDragging::isDraggingWith(const Finger& finger) const {
    for (AudioPatternTilePresenter05f* t : grid_.allPresenters())
        if (t->dragFinger && t->dragFinger.serial() == finger.serial) return true;
    return false;
}

void TileDragging::addToDragging() {
    if (count_ == 0 && patternsScroller) patternsScroller->disableScrolling();
    ++count_;
    onDraggingCountChanged.dispatch(count_);
}

void TileDragging::removeFromDragging() {
    const int old = count_;
    setDraggingFromPaletteCount(old - 1);
    if (old <= 1 && patternsScroller) patternsScroller->enableScrolling();
    onDraggingCountChanged.dispatch(count_);
}

void TileDragging::forceEnablingPatternsScroller() {
    setDraggingFromPaletteCount(0);
    if (patternsScroller) patternsScroller->enableScrolling();
    onDraggingCountChanged.dispatch(count_);
}

}  // namespace orlenti::Vesmira::comp::TrackList
