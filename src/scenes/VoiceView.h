#pragma once
// Voice recording's scene objects: the microphone component, the voice WAV renderer and the
// recorder on one node of the editor, the mic button's two looks, the countdown and the
// no-permission popups, the notice dialog, the "Calibrate" row of the More page and the dump's
// "voice" section.
namespace vz::platform {
class Button;
class Node;
}  // namespace vz::platform
namespace vz::comp {
class TrackListEditorMB;
}

namespace vz::scenes {

class VoiceView {
public:
    // The recorder and the calibration go on the editor screen's node and work on its grid.
    static void build(comp::TrackListEditorMB& editor, platform::Node* popups, platform::Button* micButton,
                      platform::Node* moreView);
};

}  // namespace vz::scenes
