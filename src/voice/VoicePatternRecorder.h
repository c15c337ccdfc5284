#pragma once
// Runs a voice recording: the mic button pauses the transport, places a voice tile at the column
// nearest the play position, counts down, then records the microphone while the composition
// plays; stopping saves the take as a WAV file named after the start time and reloads the tile
// from it. The grid side (the tile, the timeline's recording form) belongs to TrackList and is
// only called from here.
//
// Beyond the bare flow: a press while a flow prepares or counts down is ignored; a stop never
// re-enters itself through the transport's pause; a microphone that went away or a ring that
// was overrun ends the recording with what was captured saved and a notice; no microphone at
// all takes the permission popup's path with its own text; each take gets a file name no other
// file or stored recording has; and the take is lined up with what the singer heard
// (VoiceAlignment) before it is saved. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Image.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

class AudioRenderer;

namespace vz::platform {
class Button;
class UIImage;
}  // namespace vz::platform
namespace orlenti::Vesmira::comp::TrackList {
class TrackList;
}

namespace vz::comp {

class TrackListEditorMB;

class VoicePatternRecorder : public platform::Component {
public:
    static VoicePatternRecorder* I;

    // The grid whose voice row takes the recordings and whose transport plays along, and the
    // editor screen that scrolls the view up to it; both live as long as the scene.
    VoicePatternRecorder(orlenti::Vesmira::comp::TrackList::TrackList& grid, TrackListEditorMB& editor)
        : grid_(grid), editor_(editor) {}

    enum class State { Idle, Preparing, Countdown, Recording, Saving };

    static constexpr int VOICE_RECORDING_SAMPLES_LEN_PER_TICK = 100;
    static constexpr int FREQUENCY = 44100;

    platform::Button* micButton = nullptr;
    platform::ImagePtr micSprite;
    platform::ImagePtr recSprite;
    // The button's round background, red while a flow runs (the recording look).
    platform::UIImage* micBackground = nullptr;
    platform::Color idleColor{0.153f, 0.165f, 0.212f, 1};
    platform::Color recColor{0.86f, 0.20f, 0.24f, 1};
    std::string RECORD_TIMESTAMP;
    AudioRenderer* ar = nullptr;
    bool voiceRecordingWasCancelled = false;
    // Local time now, in epoch seconds (tests set a fixed clock).
    std::function<long long()> clock;

    // The take's bare file name and its path in the data directory.
    std::string uniqMicFilename() const { return fileName_; }
    std::string uniqMicAbsFilename() const;
    bool isRecording() const;
    State state() const { return state_; }
    static const char* stateName(State s);
    // Whether the last take was moved to line up with the song, and by how many samples (positive:
    // dropped from its start).
    std::optional<int64_t> lastAlignmentShift() const { return lastShift_; }

    // Seconds left of the running countdown.
    float countdownLeft() const { return countdownLeft_; }
    // Binds the button's clicks to startStopVoiceRecording (replacing an earlier button).
    void setMicButton(platform::Button* button);

    void startStopVoiceRecording();
    void stopVoiceRecording();
    void cancelVoiceRecording() { voiceRecordingWasCancelled = true; }

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDestroy() override;

private:
    platform::Routine recordingFlow();
    platform::Routine permissionCheck(bool& granted);
    void onStopRecording();
    void setRecordingLook(bool on);
    void endFlow();
    void tryAlign();
    std::string freshFileName(const std::string& stamp) const;
    void hookGrid();

    orlenti::Vesmira::comp::TrackList::TrackList& grid_;
    TrackListEditorMB& editor_;
    State state_ = State::Idle;
    std::string fileName_;
    platform::RoutineId flow_ = 0;
    platform::RoutineId reload_ = 0;  // the last take's tile loading its file
    bool stopping_ = false;
    bool buttonBound_ = false;
    float countdownLeft_ = 0;
    std::optional<int64_t> alignShift_;  // of the running take, once the song's start is known
    std::optional<int64_t> lastShift_;
    std::optional<int64_t> stalePlayStamp_;  // the player's stamp before this take's play
    bool subscribed_ = false;
};

}  // namespace vz::comp
