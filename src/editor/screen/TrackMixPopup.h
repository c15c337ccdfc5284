#pragma once
// The mix popup of one grid row ("TrackMixPopup"): its volume ("VolumeSlider", 0 to 150 %), mute
// ("MuteButton") and solo ("SoloButton"). Every change goes through GridMix::set, which applies
// and stores it; while open it shows the row as it is, also after an undo or redo changed it.
// Opened by a tap on the row's track header. Main thread only.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class Slider;
class UIImage;
class UIPopup;
class UIText;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {

class GridMix;

class TrackMixPopup : public vz::platform::Component {
public:
    static constexpr const char* POPUP_NAME = "TrackMixPopup";

    // The mix of the grid whose rows it shows and changes.
    explicit TrackMixPopup(GridMix& mix) : mix_(mix) {}

    // Scene wiring.
    vz::platform::UIPopup* popup = nullptr;
    vz::platform::Slider* volumeSlider = nullptr;  // in percent
    vz::platform::Button* muteButton = nullptr;
    vz::platform::Button* soloButton = nullptr;
    vz::platform::Button* closeButton = nullptr;
    vz::platform::UIText* title = nullptr;
    vz::platform::UIText* volumeText = nullptr;
    vz::platform::Color onColor{0.42f, 0.39f, 1, 1}, offColor{0.3f, 0.31f, 0.36f, 1};

    // Shows the popup for grid row `row` with its current settings.
    void openFor(int row);
    void close();
    // The row shown (-1 before the first open).
    int row() const { return row_; }

    void onEnable() override;

private:
    void render();
    void changeVolume(float percent);
    void toggleMute();
    void toggleSolo();

    GridMix& mix_;
    int row_ = -1;
};

}  // namespace orlenti::Vesmira::comp::TrackList
