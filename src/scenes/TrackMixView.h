#pragma once
// The editor's mix controls built in code: the track headers in a column at the left of the rows
// ("TrackHeader N"), the row's mix popup ("TrackMixPopup": "VolumeSlider", "MuteButton", "SoloButton"), the
// position and tempo read-outs and the go-to-start button ("GoToStartButton").
namespace vz::platform {
class Node;
}
namespace orlenti::Vesmira::comp::TrackList {
class TrackList;
}

namespace vz::scenes {

class TrackMixView {
public:
    // For `grid`: `ev` the editor view, `topBar` and `transport` its bars' nodes, `popups` the
    // popup layer. Before the grid starts (its view's left margin is the headers' column).
    static void build(orlenti::Vesmira::comp::TrackList::TrackList& grid, platform::Node* ev,
                      platform::Node* topBar, platform::Node* transport, platform::Node* popups);
};

}  // namespace vz::scenes
