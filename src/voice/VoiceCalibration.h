#pragma once
// Measures the delay that no device reports between a sound leaving the app and the microphone
// hearing it (the air, the drivers' own buffers): plays a few clicks, finds each in the
// microphone's input where the devices' latencies say it should start, and stores the median
// delay in the preferences (VoiceAlignment). Refuses, with a notice, when there is no
// microphone, a recording runs, or too few clicks were heard; nothing is stored then.
// Main thread only.
#include <optional>
#include <string>

#include "platform/scene/Component.h"

namespace vz::platform {
class AudioSource;
class UIText;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {
class TrackList;
}

namespace vz::comp {

class VoiceCalibration : public platform::Component {
public:
    // The grid whose song is paused while the clicks play (it lives as long as the scene).
    explicit VoiceCalibration(orlenti::Vesmira::comp::TrackList::TrackList& grid) : grid_(grid) {}

    static constexpr int CLICKS = 6;
    static constexpr double CLICK_INTERVAL_SECONDS = 0.4;
    // How late after its expected place a click may still be found.
    static constexpr double SEARCH_SECONDS = 0.5;

    // Plays the clicks (its clip is set at start).
    platform::AudioSource* clickSource = nullptr;
    // Shows the stored delay or the calibration's progress (may be null).
    platform::UIText* statusText = nullptr;

    bool running() const { return running_; }
    // The delay of the last successful calibration, in milliseconds.
    std::optional<double> lastDelayMs() const { return lastDelayMs_; }
    // Clicks heard in the last calibration.
    int lastHeard() const { return lastHeard_; }
    // Starts a calibration unless one runs; false when it cannot start (a notice says why).
    bool calibrate();
    // "Delay 40 ms" or "Not calibrated".
    static std::string statusLine();

    void start() override;

private:
    orlenti::Vesmira::comp::TrackList::TrackList& grid_;
    platform::Routine calibrationRoutine();
    void setStatus(const std::string& text);

    bool running_ = false;
    std::optional<double> lastDelayMs_;
    int lastHeard_ = 0;
};

}  // namespace vz::comp
