#pragma once
// What the composition persistor needs of a placed tile. The grid's tile component implements
// it; persistence sits below the editor, so it knows tiles only through this view.
//
// Main thread only.
#include <string>

#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"

namespace vz::comp {

class PatternTile : public platform::Component {
public:
    // `ID` of the tile's Pattern row.
    virtual int patternID() const = 0;
    // Asset name of the tile's group; for a voice tile, the recording's file name.
    virtual std::string groupName() const = 0;
    // The label: the group's mark, or "VOICE" for a voice tile.
    virtual std::string patternMark() const = 0;
    // The 1-based number shown on the tile ("1" for the first pattern).
    virtual std::string numberInGroupText() const = 0;
    // A voice tile carries the mark "VOICE".
    bool isVoice() const { return patternMark() == "VOICE"; }
    // Loads a voice tile's loop from its recording file; finishes when the load has ended.
    virtual platform::Routine reloadAudioClip() = 0;
};

}  // namespace vz::comp
