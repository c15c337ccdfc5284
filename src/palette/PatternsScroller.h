#pragma once
// The palette's pattern list as the grid sees it: its scrolling is switched off while any tile
// is being dragged. The palette owns it; the pattern list controller implements it and hands
// itself to the grid (TrackList::patternsScroller) through PaletteHost.
namespace orlenti::Vesmira::comp::TrackList {

class PatternsScroller {
public:
    virtual ~PatternsScroller() = default;
    virtual void enableScrolling() = 0;
    virtual void disableScrolling() = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
