#pragma once
// What the palette's lists ask of the editor above them: the open pack's content, the one-shot
// preview of a pattern, a new tile dragged out of a cell onto the grid, and the switch that
// keeps the pattern list from scrolling while tiles are dragged. The editor implements it and
// publishes it in `I`; with none the lists show nothing and taps do nothing. Main thread only.
#include <string>

#include "palette/AudioPatternSO.h"
#include "palette/PatternsPackSO.h"

namespace vz::platform {
class Finger;
}
namespace orlenti::Vesmira::comp::TrackList {
class OneShotPreviewCell;
class PatternsScroller;
}  // namespace orlenti::Vesmira::comp::TrackList

namespace vz {

class PaletteHost {
public:
    // The editor's host while the editor exists; null otherwise. Test it before use.
    static PaletteHost* I;

    virtual ~PaletteHost() = default;

    // The content of the pack open in the editor, or null.
    virtual orlenti::Vesmira::Packs::PatternsPackSO* currentPack() = 0;
    // Previews the cell's pattern once (or stops it when it is the one playing).
    virtual void playOneShot(orlenti::Vesmira::comp::TrackList::OneShotPreviewCell* cell) = 0;
    virtual void stopOneShot() = 0;
    // A new tile for `pattern` under `finger`, dragged by it; the tile shows the given texts.
    virtual void dragNewTile(const orlenti::Vesmira::Packs::AudioPatternSOPtr& pattern,
                             const std::string& numberText, const std::string& markText,
                             platform::Finger& finger) = 0;
    // Turns the pattern list's scrolling back on unless a tile is being dragged.
    virtual void forceEnablingPatternsScroller() = 0;
    // Hands the pattern list to the grid unless it has one; takes it back if it is that one.
    virtual void attachPatternsScroller(orlenti::Vesmira::comp::TrackList::PatternsScroller* scroller) = 0;
    virtual void detachPatternsScroller(orlenti::Vesmira::comp::TrackList::PatternsScroller* scroller) = 0;
};

}  // namespace vz
