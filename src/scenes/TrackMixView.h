#pragma once
// The editor's mix controls built in code: the track headers at the left of the rows ("TrackHeader
// N"), the row's mix popup ("TrackMixPopup": "VolumeSlider", "MuteButton", "SoloButton"), the
// position and tempo read-outs and the go-to-start button ("GoToStartButton").
namespace vz::platform {
class Node;
}

namespace vz::scenes {

class TrackMixView {
public:
    // `ev` the editor view, `topBar` and `transport` its bars' nodes, `popups` the popup layer.
    static void build(platform::Node* ev, platform::Node* topBar, platform::Node* transport,
                      platform::Node* popups);
};

}  // namespace vz::scenes
