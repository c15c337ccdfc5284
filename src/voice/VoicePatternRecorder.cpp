#include "voice/VoicePatternRecorder.h"

#include <filesystem>

#include "appcore/AnalyticsManager.h"
#include "appcore/UI.h"
#include "appcore/Util.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "persistence/DBSingleton.h"
#include "persistence/Pattern.h"
#include "platform/audio/Director.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/mic/Microphone.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/UIImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIPopup.h"
#include "voice/AudioRenderer.h"
#include "voice/Mic.h"
#include "voice/NoRecordPermissionInfoPopup.h"
#include "voice/PreRecordCounterPopup.h"
#include "voice/VoiceAlignment.h"
#include "voice/VoiceNotice.h"

namespace vz::comp {

using namespace platform;
namespace tl = orlenti::Vesmira::comp::TrackList;

VoicePatternRecorder* VoicePatternRecorder::I = nullptr;

namespace {
void notice(const char* title, const char* text) { Signals::get<VoiceNotice>().dispatch(title, text); }

// "yyyyMMddHHmmss" of local time `epoch`.
std::string stampOf(long long epoch) {
    std::string out;
    for (char c : Util::formatLocalDateTime(epoch))
        if (c >= '0' && c <= '9') out += c;
    return out;
}
}  // namespace

const char* VoicePatternRecorder::stateName(State s) {
    switch (s) {
        case State::Idle:
            return "idle";
        case State::Preparing:
            return "preparing";
        case State::Countdown:
            return "countdown";
        case State::Recording:
            return "recording";
        case State::Saving:
            return "saving";
    }
    return "idle";
}

void VoicePatternRecorder::awake() {
    I = this;
    if (!ar) ar = node().getComponent<AudioRenderer>();
    if (!clock) clock = [] { return Util::now(); };
}

void VoicePatternRecorder::start() {
    hookGrid();
    if (subscribed_ || !Mic::I) return;
    Mic& mic = *Mic::I;
    whileAlive(mic.OnStartRecording.connect([this] {
        if (ar) ar->Clear();
    }));
    whileAlive(mic.OnSampleReady.connect([this](int, const std::vector<float>& samples) {
        if (ar) ar->WriteMonoToStereo(samples);
    }));
    whileAlive(mic.OnStopRecording.connect([this] { onStopRecording(); }));
    subscribed_ = true;
}

void VoicePatternRecorder::hookGrid() {
    grid_.voiceRow.isVoiceRecording = [this] { return isRecording(); };
    grid_.voiceRow.stopVoiceRecording = [this] { stopVoiceRecording(); };
}

void VoicePatternRecorder::onEnable() {
    buttonBound_ = true;
    if (micButton) whileEnabled(micButton->onClick.connect([this] { startStopVoiceRecording(); }));
}

void VoicePatternRecorder::onDisable() { buttonBound_ = false; }

void VoicePatternRecorder::setMicButton(Button* button) {
    // Saved first because onDisable clears buttonBound_. The old button is unbound before the
    // swap, since clickId_ is valid only for the button that gave it.
    const bool bound = buttonBound_;
    if (bound) onDisable();
    micButton = button;
    if (bound) onEnable();
}

void VoicePatternRecorder::onDestroy() {
    if (subscribed_ && Mic::I) {
    }
    subscribed_ = false;
    grid_.voiceRow.isVoiceRecording = nullptr;
    grid_.voiceRow.stopVoiceRecording = nullptr;
    if (I == this) I = nullptr;
}

std::string VoicePatternRecorder::uniqMicAbsFilename() const {
    return Paths::join(Paths::dataDir(), fileName_);
}

bool VoicePatternRecorder::isRecording() const { return Mic::I && Mic::I->IsRecording(); }

void VoicePatternRecorder::startStopVoiceRecording() {
    if (isRecording()) {
        stopVoiceRecording();
        return;
    }
    // One flow at a time: the countdown popup does not cover the button on every layout.
    if (state_ != State::Idle) {
        Log::info("VoicePatternRecorder: a recording is already being prepared; the press is ignored");
        return;
    }
    // Set before the routine starts, so a press during the permission check or the countdown is
    // ignored.
    state_ = State::Preparing;
    flow_ = startRoutine(recordingFlow());
}

void VoicePatternRecorder::stopVoiceRecording() {
    // The transport's pause calls back here while the microphone still records.
    if (stopping_) return;
    stopping_ = true;
    setRecordingLook(false);
    if (Mic::I) Mic::I->StopRecording();
    grid_.transport.Pause();
    stopping_ = false;
}

void VoicePatternRecorder::setRecordingLook(bool on) {
    if (micButton) micButton->setImage(on ? recSprite : micSprite);
    if (micBackground) micBackground->color = on ? recColor : idleColor;
}

void VoicePatternRecorder::endFlow() {
    if (state_ != State::Recording && state_ != State::Saving) state_ = State::Idle;
    flow_ = 0;
}

std::string VoicePatternRecorder::freshFileName(const std::string& stamp) const {
    auto taken = [](const std::string& name) {
        // With an error code a disk failure does not throw; it counts as no file found, and the
        // database is asked next.
        std::error_code ec;
        if (std::filesystem::exists(Paths::join(Paths::dataDir(), name), ec)) return true;
        if (!DBSingleton::I) return false;
        return DBSingleton::db()
            .queryFirstRecord<orm::Pattern>(orm::Pattern::SELECT_PATTERN_BY_FILE_NAME_SQL, {name})
            .has_value();
    };
    std::string name = stamp + "_microphone.wav";
    // A second take within the same second gets "-2" after the stamp, the next "-3". A name also
    // counts as taken when only a stored pattern refers to it.
    for (int n = 2; taken(name) && n < 1000; ++n) name = stamp + "-" + std::to_string(n) + "_microphone.wav";
    return name;
}

// Returns its answer through the reference, which must outlive the routine; the flow awaits it
// with a local of its own. Permission is looked up twice before the user is asked, then read once
// more 0.3 seconds and two frames after the request.
Routine VoicePatternRecorder::permissionCheck(bool& granted) {
    granted = Microphone::hasUserAuthorizedPermission();
    if (granted) co_return;
    co_await WaitFrames{2};
    co_await WaitSeconds{0.3};
    granted = Microphone::hasUserAuthorizedPermission();
    if (granted) co_return;
    co_await WaitFrames{2};
    Microphone::requestUserPermission();
    co_await WaitSeconds{0.3};
    co_await WaitFrames{2};
    granted = Microphone::hasUserAuthorizedPermission();
}

Routine VoicePatternRecorder::recordingFlow() {
    tl::TrackList* g = &grid_;
    if (!Mic::I) {
        Log::error("VoicePatternRecorder: no microphone component to record with");
        endFlow();
        co_return;
    }
    hookGrid();
    setRecordingLook(true);
    g->transport.Pause();
    RECORD_TIMESTAMP = stampOf(clock());
    fileName_ = freshFileName(RECORD_TIMESTAMP);
    const int col = g->playPosition.getIndicatorNearestCol();
    g->transport.seekToCol(col);
    editor_.swipes().scrollUpIfNeed();

    bool granted = false;
    co_await permissionCheck(granted);
    const bool noMicrophone = Mic::I->Devices().empty();
    if (!granted || noMicrophone) {
        stopVoiceRecording();
        if (auto* popup = UI::getDialog<NoRecordPermissionInfoPopup>()) {
            popup->setNoMicrophone(noMicrophone);
            if (popup->uiPopup) popup->uiPopup->show(true);
        }
        AnalyticsManager::LogMicAccessFail();
        endFlow();
        co_return;
    }

    // Said during the countdown: where the take starts replacing what the voice row holds.
    const int replacedCol = g->voiceRow.firstReplacedCol(col);
    if (!g->voiceRow.createCurrentVoiceRecordPresenterAtCol(col, fileName_)) {
        stopVoiceRecording();
        endFlow();
        co_return;
    }
    // The last take's tile marks the grid changed once its file has loaded; a mark left for the
    // play below would rebuild the timeline in its plain form, which ends with the last clip and
    // so stops this recording there.
    auto reloading = [this] { return reload_ != 0 && RoutineScheduler::main().isRunning(reload_); };
    if (reloading()) co_await WaitUntil{[reloading] { return !reloading(); }};
    co_await g->transport.regenarateTimelineRoutine(true);

    state_ = State::Countdown;
    PreRecordCounterPopup* counter = UI::getDialog<PreRecordCounterPopup>();
    float remaining = 0;
    if (counter) {
        counter->reset();
        if (Microphone::isHeadsetConnected()) counter->hideInfo();
        counter->showReplaceFromBar(replacedCol + 1);
        counter->cancelAction = [this] { cancelVoiceRecording(); };
        if (counter->uiPopup) counter->uiPopup->show();
        remaining = counter->timeoutProgressor.maxValue;
    }
    voiceRecordingWasCancelled = false;
    while (remaining > 0) {
        if (voiceRecordingWasCancelled) {
            stopVoiceRecording();
            g->voiceRow.cancelVoiceRecording();
            endFlow();
            co_return;
        }
        counter->timeoutProgressor.setCurrentValue(remaining);
        countdownLeft_ = remaining;
        remaining -= Time::deltaTime();
        co_await NextFrame{};
    }

    if (counter && counter->uiPopup) counter->uiPopup->hide(true);
    AnalyticsManager::LogFirstVoiceUse();
    alignShift_.reset();
    if (!Mic::I->StartRecording(FREQUENCY, VOICE_RECORDING_SAMPLES_LEN_PER_TICK)) {
        // The device refused: nothing was captured, so the new tile goes again.
        stopVoiceRecording();
        g->voiceRow.cancelVoiceRecording();
        notice(VoiceNotice::NOT_STARTED_TITLE, VoiceNotice::NOT_STARTED_TEXT);
        endFlow();
        co_return;
    }
    state_ = State::Recording;
    // The stamp of an earlier play stays readable until this play has been applied.
    stalePlayStamp_ =
        g->transport.myDirector ? g->transport.myDirector->playStartedAtOutputFrame() : std::nullopt;
    g->transport.PlayOrPause(false);
    tryAlign();
    flow_ = 0;
}

void VoicePatternRecorder::update() {
    if (state_ == State::Recording && !alignShift_) tryAlign();
}

void VoicePatternRecorder::tryAlign() {
    tl::TrackList* g = &grid_;
    if (!g->transport.myDirector || !isRecording()) return;
    const std::optional<int64_t> songStart = g->transport.myDirector->playStartedAtOutputFrame();
    if (!songStart || songStart == stalePlayStamp_) return;
    alignShift_ = VoiceAlignment::micSampleOfOutputFrame(*songStart);
}

void VoicePatternRecorder::onStopRecording() {
    if (state_ != State::Recording) {
        state_ = State::Idle;
        return;
    }
    state_ = State::Saving;
    setRecordingLook(false);
    if (!alignShift_) tryAlign();
    lastShift_ = alignShift_;
    if (ar && alignShift_) ar->ShiftStart(*alignShift_);
    const Mic::StopReason reason = Mic::I ? Mic::I->lastStopReason() : Mic::StopReason::Requested;
    const bool empty = !ar || ar->frames() == 0;
    const vz::platform::Result<void> saved =
        ar ? ar->Save(uniqMicAbsFilename()) : vz::platform::Result<void>{};
    if (reason == Mic::StopReason::DeviceLost)
        notice(VoiceNotice::MIC_LOST_TITLE, VoiceNotice::MIC_LOST_TEXT);
    else if (reason == Mic::StopReason::Overrun)
        notice(VoiceNotice::OVERRUN_TITLE, VoiceNotice::OVERRUN_TEXT);
    const bool unsaved = !saved && !empty;
    if (unsaved && reason == Mic::StopReason::Requested)
        notice(VoiceNotice::NOT_SAVED_TITLE, VoiceNotice::NOT_SAVED_TEXT);
    // A kept take without a calibration is late by the output latency: say once how to mend it.
    if (!unsaved && !empty && reason == Mic::StopReason::Requested && !VoiceAlignment::isCalibrated() &&
        !platform::Prefs::hasKey(VoiceNotice::CALIBRATE_HINT_KEY)) {
        platform::Prefs::setInt(VoiceNotice::CALIBRATE_HINT_KEY, 1);
        platform::Prefs::save();
        // A hint, not a dialog: the singer goes on (plays the take back) without closing anything.
        platform::Toast::show(VoiceNotice::CALIBRATE_HINT_TEXT);
    }
    alignShift_.reset();
    state_ = State::Idle;
    tl::TrackList* g = &grid_;
    // A take that could not be written leaves no tile pointing at a file that is not there.
    if (unsaved)
        g->voiceRow.cancelVoiceRecording();
    else
        reload_ = startRoutine(g->voiceRow.reinitCurrentVoiceRecordPresenterRoutine());
    // Ended by the microphone itself, not by stopVoiceRecording: the song stops as well.
    if (!stopping_) g->transport.Pause();
}

}  // namespace vz::comp
