#pragma once
// What the user is told when a recording cannot start or ended by itself (the microphone went
// away, the app fell behind, the file could not be written, a calibration heard nothing): a
// short title and text. The voice side dispatches it; the scene shows it in a dialog. Fetched
// from the hub: Signals::get<vz::VoiceNotice>().dispatch(title, text). Main thread only.
#include <string>

#include "platform/signals/Signal.h"

namespace vz {

struct VoiceNotice : platform::Signal<std::string, std::string> {
    static constexpr const char* POPUP_NAME = "VoiceNoticeDialog";

    static constexpr const char* MIC_LOST_TITLE = "Microphone disconnected";
    static constexpr const char* MIC_LOST_TEXT =
        "The microphone stopped, so the recording ended. What was recorded until then is kept.";
    static constexpr const char* OVERRUN_TITLE = "Recording stopped";
    static constexpr const char* OVERRUN_TEXT =
        "The app fell behind the microphone, so the recording ended. What was recorded until then "
        "is kept.";
    static constexpr const char* NOT_SAVED_TITLE = "Recording not saved";
    static constexpr const char* NOT_SAVED_TEXT = "The recording could not be written to storage.";
    static constexpr const char* NOT_STARTED_TITLE = "Recording not started";
    static constexpr const char* NOT_STARTED_TEXT = "The microphone could not be opened.";
    static constexpr const char* NO_CLICK_TITLE = "Calibration failed";
    static constexpr const char* NO_CLICK_TEXT =
        "No click was heard by the microphone. Turn the sound up, put the headphones near the "
        "microphone and try again.";
    static constexpr const char* NO_MIC_CALIBRATION_TEXT = "No microphone was found.";
    static constexpr const char* CALIBRATED_TITLE = "Calibrated";
    // After the first take made without a calibration (it is late by the output's latency).
    static constexpr const char* CALIBRATE_HINT_TEXT = "Calibrate for your headphones in More";
    // Stored once the hint was given: it comes once.
    static constexpr const char* CALIBRATE_HINT_KEY = "calibrationHintShown";
};

}  // namespace vz
