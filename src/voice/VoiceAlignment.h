#pragma once
// Where a recording's first sample should sit so that what was sung on a beat plays back on that
// beat. The singer hears the song's first frame once it has gone through the output device and
// is heard back through the input device; the transport starts a little after the microphone.
// Both devices stamp their blocks on one audio clock, so the ring sample that caught the moment
// the song's first frame was heard is known from the devices' reported latencies, plus the
// delay a calibration measured (what no device reports: the air, the driver's own buffers),
// stored in the preferences. Main thread only.
#include <cstdint>
#include <optional>

namespace vz::comp {

class VoiceAlignment {
public:
    // Preference key of the calibrated delay, in milliseconds.
    static constexpr const char* DELAY_PREF_KEY = "VOICE_INPUT_DELAY_MS";

    // The ring sample (counted from the start of the capture) at which the microphone caught the
    // sound of output frame `outputFrame` as it was heard, the calibrated delay included. None
    // while the capture has no block stamped yet.
    static std::optional<int64_t> micSampleOfOutputFrame(int64_t outputFrame, bool withCalibration = true);
    // The calibrated delay in samples at 44100 Hz (0 until calibrated).
    static int64_t calibratedDelaySamples();
    static bool isCalibrated();
    // Stores a measured delay (milliseconds) in the preferences.
    static void storeCalibratedDelayMs(double ms);
};

}  // namespace vz::comp
