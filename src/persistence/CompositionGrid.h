#pragma once
// The editor side the composition persistor places tiles through: the grid component (its
// tile template and drop logic) together with the editor screen (the open pack, the voice
// tile image). The editor implements it and hands it to the persistor.
//
// Main thread only.
#include <string>

#include "persistence/TrackMix.h"
#include "platform/grid/Vec3i.h"

namespace vz::so {
struct PackPatternRows;
}

namespace vz::comp {

class PatternTile;

class CompositionGrid {
public:
    virtual ~CompositionGrid() = default;

    // The pack open in the editor, or null.
    virtual so::PackPatternRows* currentPackInfo() = 0;
    // A new tile from the grid's template carrying pattern (groupName, numberInGroup) of the open
    // pack, its descriptor made by the pack without a database lookup and given `patternID`.
    // Null when the pattern is not in the pack.
    virtual PatternTile* createPackPatternTile(const std::string& groupName, int numberInGroup,
                                               int patternID) = 0;
    // A new tile from the grid's template carrying a voice descriptor: the voice tile image,
    // pack name and mark "VOICE", group name `fileName`, `numberInGroup`, `patternID`.
    virtual PatternTile* createVoicePatternTile(const std::string& fileName, int numberInGroup,
                                                int patternID) = 0;
    // Places a tile at a cell; registers it with the persistor through setPresenterAtGridPos.
    virtual void dropPatternLogic(PatternTile* tile, platform::Vec3i gridPos, bool changeDB) = 0;
    // Destroys every tile object under the grid that the persistor does not hold.
    virtual void clearNotInGridPresenters() = 0;
    // Lets go of the tiles being dragged: each picked-up one goes back to the grid and is stored.
    virtual void putBackDraggedTiles() {}
    // Takes on a row's mix settings that undo or redo has stored: its gain and header follow.
    virtual void applyTrackMix(const orm::TrackMix& /*mix*/) {}
};

}  // namespace vz::comp
