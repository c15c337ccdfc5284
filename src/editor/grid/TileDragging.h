#pragma once
// The drop rule and the dragging of tiles: a tile may rest where the cells its loop covers (from
// its cell to the right, one per bar) are all inside the grid and free of other tiles. Tiles are
// dragged out of the palette or picked up from the grid; a drop where the rule forbids it puts a
// placed tile back and throws a new one away. While tiles come from the palette its pattern list
// does not scroll. Main thread only.
#include <string>

#include "palette/AudioPatternSO.h"
#include "platform/core/Math.h"
#include "platform/grid/Vec3i.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Finger;
}
namespace vz::comp {
class PatternTile;
}

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;
class PatternsScroller;
class TrackList;

class TileDragging {
public:
    explicit TileDragging(TrackList& grid) : grid_(grid) {}

    // The palette's pattern list (locked while tiles are dragged).
    PatternsScroller* patternsScroller = nullptr;

    // Fired after each change of the drag counter (the palette and tests watch it).
    vz::platform::Signal<int> onDraggingCountChanged;
    // A drop the rule refused, fired before the tile goes back or away (its drawing shows it).
    vz::platform::Signal<AudioPatternTilePresenter05f*, vz::platform::Vec3i> onDropRefused;

    int tileLengthInCells(const AudioPatternTilePresenter05f& presenter) const;
    bool canDrop(AudioPatternTilePresenter05f* presenter, vz::platform::Vec3i pos);
    // False when the persistor refused the tile (it is then destroyed and the grid put back).
    bool dropPatternLogic(AudioPatternTilePresenter05f* presenter, vz::platform::Vec3i gridPos,
                          bool changeDB);
    // The persistor's drop of a tile it made (a stored composition coming back).
    void dropPatternLogic(vz::comp::PatternTile* tile, vz::platform::Vec3i gridPos, bool changeDB);
    // A picked-up tile goes back to its cell, or to the nearest free cell of its row when its cell
    // was taken meanwhile, or is removed with its record; a palette tile is thrown away.
    void returnPatternLogic(AudioPatternTilePresenter05f* presenter);
    // Every tile being dragged is let go of and returned as by returnPatternLogic (the pack
    // changes, the grid is hidden, the app is paused).
    void putBackDraggedTiles();
    // Whether the grid is seen at that screen point (between the top bar and the bottom panel).
    bool gridVisibleAt(vz::platform::Vec2 screenPosition) const;
    void tryDropPatternLogic(vz::platform::Finger& finger, AudioPatternTilePresenter05f* presenter);
    void beginDragLogic(vz::platform::Finger& finger, AudioPatternTilePresenter05f* presenter);
    AudioPatternTilePresenter05f* CreateNewPatternInTrackList(const Packs::AudioPatternSOPtr& pattern,
                                                              const std::string& numberText,
                                                              const std::string& markText,
                                                              vz::platform::Finger& finger);

    void addToDragging();
    void removeFromDragging();
    void forceEnablingPatternsScroller();
    // Whether a tile is being dragged by that finger.
    bool isDraggingWith(const vz::platform::Finger& finger) const;
    int draggingFromPaletteCount() const { return count_; }
    void setDraggingFromPaletteCount(int value) { count_ = value < 0 ? 0 : value; }

private:
    TrackList& grid_;
    int count_ = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
