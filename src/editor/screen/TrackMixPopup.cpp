#include "editor/screen/TrackMixPopup.h"

#include <cmath>
#include <string>

#include "editor/grid/GridMix.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIPopup.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

void TrackMixPopup::onEnable() {
    if (volumeSlider)
        whileEnabled(volumeSlider->onValueChanged.connect([this](float v) { changeVolume(v); }));
    if (muteButton) whileEnabled(muteButton->onClick.connect([this] { toggleMute(); }));
    if (soloButton) whileEnabled(soloButton->onClick.connect([this] { toggleSolo(); }));
    if (closeButton) whileEnabled(closeButton->onClick.connect([this] { close(); }));
    // Undo and redo (keys work while the popup is up) change the row behind its back.
    whileEnabled(mix_.onChanged.connect([this](int row) {
        if (row == row_) render();
    }));
}

void TrackMixPopup::openFor(int row) {
    if (row < 0 || row >= GridMix::ROWS) return;
    row_ = row;
    render();
    if (popup) popup->show();
}

void TrackMixPopup::close() {
    if (popup) popup->hide();
}

void TrackMixPopup::render() {
    if (row_ < 0) return;
    const GridMix::Setting s = mix_.setting(row_);
    if (title) title->text = "Track " + std::to_string(row_ + 1);
    if (volumeSlider) volumeSlider->setValue(s.volume * 100.0f, false);
    if (volumeText)
        volumeText->text = std::to_string(static_cast<int>(std::lround(s.volume * 100.0f))) + " %";
    if (muteButton)
        if (UIImage* img = muteButton->image()) img->color = s.mute ? onColor : offColor;
    if (soloButton)
        if (UIImage* img = soloButton->image()) img->color = s.solo ? onColor : offColor;
}

void TrackMixPopup::changeVolume(float percent) {
    if (row_ < 0) return;
    GridMix::Setting s = mix_.setting(row_);
    // Whole percents: what the read-out shows is what is stored.
    s.volume = std::round(percent) / 100.0f;
    mix_.set(row_, s);
    render();
}

void TrackMixPopup::toggleMute() {
    if (row_ < 0) return;
    GridMix::Setting s = mix_.setting(row_);
    s.mute = !s.mute;
    mix_.set(row_, s);
    render();
}

void TrackMixPopup::toggleSolo() {
    if (row_ < 0) return;
    GridMix::Setting s = mix_.setting(row_);
    s.solo = !s.solo;
    mix_.set(row_, s);
    render();
}

}  // namespace orlenti::Vesmira::comp::TrackList
