#pragma once
// The row of numbered column headers ("01" to "149") that hangs from the top bar's lower edge
// over the grid: made once when the editor first shows, shown with the editor, and kept under
// the top bar wherever the view moves up or down. Main thread only.
#include "editor/grid/ColumnHeaderTemplate.h"

namespace orlenti::Vesmira::comp::TrackList {

class TrackList;

class ColumnHeaders {
public:
    explicit ColumnHeaders(TrackList& grid) : grid_(grid) {}

    // What the headers are made from (the camera limits measure its height too).
    ColumnHeaderTemplate columnHeaderTemplate;

    // Fills the grid's header container once; later calls leave it as it is.
    void createColumnHeaders();
    void showColumnHeaders(bool visibility);
    // Each frame: the container rides at the camera's height above its top stand.
    void placeHeaderContainer();

private:
    TrackList& grid_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
