// The recording flow on the real grid, transport, database and headless microphone (heard in
// step with the pulled output, as the app installs it), with the scene's popups and mic button:
// placing and seeking, the countdown and its cancel rules, chunks to file, the stop handler, the
// mended faults, and the take lined up with the song after a calibration.
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "editor/TransportFixture.h"
#include "persistence/Pattern.h"
#include "platform/mic/Microphone.h"
#include "platform/mic/headless/HeadlessMicBackend.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/UIText.h"
#include "platform/ui/PopupManager.h"
#include "scenes/VoiceView.h"
#include "support/FileSizeLimit.h"
#include "support/WavTestFiles.h"
#include "voice/AudioRenderer.h"
#include "voice/Mic.h"
#include "voice/NoRecordPermissionInfoPopup.h"
#include "voice/PreRecordCounterPopup.h"
#include "voice/VoiceAlignment.h"
#include "voice/VoiceCalibration.h"
#include "voice/VoiceNotice.h"
#include "voice/VoicePatternRecorder.h"

namespace {

using namespace editortest;
using vz::comp::Mic;
using vz::comp::VoiceAlignment;
using vz::comp::VoiceCalibration;
using vz::comp::VoicePatternRecorder;
using State = VoicePatternRecorder::State;
using vz::PreRecordCounterPopup;
namespace fs = std::filesystem;

constexpr long long kNoon = 1706719502;  // some fixed second

struct RecorderTest : TransportFixture {
    HeadlessMicBackend* mic = nullptr;
    VoicePatternRecorder* rec = nullptr;
    Button* micButton = nullptr;
    std::vector<std::string> notices;  // titles
    vz::platform::Connection noticeListener;

    void SetUp() override {
        TransportFixture::SetUp();
        Prefs::deleteKey(VoiceAlignment::DELAY_PREF_KEY);
        HeadlessMicSource tone;
        tone.kind = HeadlessMicSource::Kind::Tone;
        installMic(tone);
        Node* popups = Node::createUI("VoicePopups", s.canvas);
        popups->rect = RectTransform::stretch();
        Node* b = Node::createUI("MicButton", s.canvas);
        b->addComponent<UIImage>();
        micButton = b->addComponent<Button>();
        micButton->targetGraphic = b->addComponent<UIImage>();
        vz::scenes::VoiceView::build(*s.editor, popups, micButton, nullptr);
        rec = VoicePatternRecorder::I;
        ASSERT_NE(rec, nullptr);
        rec->clock = [] { return kNoon; };
        noticeListener = Signals::get<vz::VoiceNotice>().connect(
            [this](const std::string& t, const std::string&) { notices.push_back(t); });
        tick();
    }
    void TearDown() override {
        removeMic();
        Prefs::deleteKey(VoiceAlignment::DELAY_PREF_KEY);
        TransportFixture::TearDown();
    }
    void installMic(const HeadlessMicSource& src) {
        removeMic();
        auto b = std::make_unique<HeadlessMicBackend>(src);
        mic = b.get();
        mic->alignToOutputFrame(engine->mixer().renderedFrames());
        Microphone::setBackend(std::move(b));
        ASSERT_TRUE(engine->addFinalMixTap(mic));
    }
    void removeMic() {
        if (mic) engine->removeFinalMixTap(mic);
        mic = nullptr;
        Microphone::setBackend(nullptr);
    }
    static Mic& theMic() { return *Mic::I; }
    static PreRecordCounterPopup& counter() {
        return *PopupManager::get(PreRecordCounterPopup::kClassName)
                    ->node()
                    .getComponent<PreRecordCounterPopup>();
    }
    static bool shown(const char* popup) {
        auto v = PopupManager::visiblePopups();
        return std::find(v.begin(), v.end(), popup) != v.end();
    }
    bool showsRec() const { return micButton->image()->image == rec->recSprite; }
    // Ticks until the recorder is in `st` (bounded); true when it got there.
    // Preparing waits for the previous take's file to load on a worker thread, so it is bounded
    // by the clock rather than by frames, which pass faster than a loaded machine loads.
    // The frames spent preparing do not count against `limit`: a countdown that follows a long
    // load still gets all of its frames.
    bool tickUntil(State st, int limit = 400) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; rec->state() != st;) {
            const bool preparing = rec->state() == State::Preparing;
            if (preparing && std::chrono::steady_clock::now() >= end) break;
            if (!preparing && i >= limit) break;
            tick();
            if (preparing) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            } else {
                ++i;
            }
        }
        return rec->state() == st;
    }
    void putPlayAt(double bars) {
        director->setTimeFrames(
            Frames(static_cast<int64_t>(std::llround(bars * grid->playPosition.barFrames().count()))));
        grid->playPosition.moveIndicatorToTimePosition();
    }
    // Ticks until the take's tile has loaded its file (a worker thread: bounded by the clock).
    void tickUntilReloaded(int col) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            Tile* t = grid->presenterAt({col, 14, 0});
            if (!t || t->voiceFileAlreadyWasLoaded || std::chrono::steady_clock::now() > end) return;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int voiceCells() {
        return count(
            "SELECT COUNT(1) FROM Cell c JOIN Pattern p ON c.patternID = p.ID WHERE p.packName = 'VOICE'");
    }
    // Starts a flow and runs it to recording.
    void startRecording() {
        micButton->click();
        ASSERT_TRUE(tickUntil(State::Recording)) << VoicePatternRecorder::stateName(rec->state());
    }
};

TEST_F(RecorderTest, PlayPositionAt2Point6BarsRecordsAtColumn3SoughtBeforeTheCountdown) {
    putPlayAt(2.6);
    micButton->click();
    EXPECT_EQ(rec->state(), State::Countdown);  // the recording form's build ran within the press
    EXPECT_TRUE(showsRec());
    EXPECT_EQ(director->timeFrames(), grid->playPosition.barFrames() * 3);
    EXPECT_EQ(rec->uniqMicFilename(), rec->RECORD_TIMESTAMP + "_microphone.wav");
    EXPECT_EQ(rec->RECORD_TIMESTAMP.size(), 14u);
    ASSERT_TRUE(tickUntil(State::Countdown));
    Tile* t = grid->voiceRow.currentVoiceRecordPresenter();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->gridPos().x, 3);
    EXPECT_EQ(t->gridPos().y, 14);
    EXPECT_EQ(voiceCells(), 1);
    EXPECT_EQ(director->timeFrames(), grid->playPosition.barFrames() * 3);
    EXPECT_FALSE(director->isPlaying());
    // The countdown shows the seconds left; the voice row is empty, so nothing is replaced.
    tick();
    EXPECT_FALSE(counter().replaceLabel->node().activeSelf());
    EXPECT_TRUE(shown(PreRecordCounterPopup::kClassName));
    ASSERT_NE(counter().timeoutProgressor.count, nullptr);
    EXPECT_EQ(counter().timeoutProgressor.count->text, "3");
    for (int i = 0; i < 70; ++i) tick();
    EXPECT_EQ(counter().timeoutProgressor.count->text, "2");
    ASSERT_TRUE(tickUntil(State::Recording));
    EXPECT_FALSE(shown(PreRecordCounterPopup::kClassName));
    EXPECT_TRUE(theMic().IsRecording());
    EXPECT_TRUE(director->isPlaying());
    EXPECT_TRUE(showsRec());
}

TEST_F(RecorderTest, AdviceIsHiddenWithAHeadsetAndShownWithout) {
    for (bool headset : {true, false}) {
        SCOPED_TRACE(headset);
        mic->setHeadset(headset);
        micButton->click();
        ASSERT_TRUE(tickUntil(State::Countdown));
        EXPECT_EQ(counter().infoLabel->activeSelf(), !headset);
        counter().cancelButton->click();
        ASSERT_TRUE(tickUntil(State::Idle));
        tick(30);
    }
}

TEST_F(RecorderTest, CountdownOfZeroRecordsInTheFrameThePopupIsShown) {
    counter().timeoutProgressor.maxValue = 0;
    micButton->click();
    for (int i = 0; i < 200 && rec->state() == State::Preparing; ++i) tick();
    EXPECT_EQ(rec->state(), State::Recording);
    EXPECT_TRUE(theMic().IsRecording());
}

TEST_F(RecorderTest, CancelWithMoreThanASecondLeftRemovesTheTileAndLaterIsIgnored) {
    struct Case {
        float leftSeconds;
        bool cancelled;
    } cases[] = {{1.5f, true}, {0.8f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leftSeconds);
        micButton->click();
        ASSERT_TRUE(tickUntil(State::Countdown));
        while (counter().timeoutProgressor.currentValue == 0 ||
               counter().timeoutProgressor.currentValue > c.leftSeconds)
            tick();
        counter().cancelButton->click();
        for (int i = 0; i < 120 && rec->state() == State::Countdown; ++i) tick();
        EXPECT_FALSE(shown(PreRecordCounterPopup::kClassName));
        if (c.cancelled) {
            EXPECT_EQ(rec->state(), State::Idle);
            EXPECT_FALSE(theMic().IsRecording());
            EXPECT_EQ(grid->presenterAt({0, 14, 0}), nullptr);
            EXPECT_EQ(voiceCells(), 0);
            EXPECT_FALSE(showsRec());
            EXPECT_FALSE(fs::exists(rec->uniqMicAbsFilename()));
        } else {
            EXPECT_EQ(rec->state(), State::Recording);
            EXPECT_TRUE(theMic().IsRecording());
            EXPECT_EQ(voiceCells(), 1);
            rec->stopVoiceRecording();
            tick(3);
        }
    }
}

TEST_F(RecorderTest, CancellingTheCountdownOverAnEarlierTakeKeepsThatTakeAndItsFile) {
    startRecording();
    tick(20);
    rec->stopVoiceRecording();
    tick(3);
    tickUntilReloaded(0);
    const std::string first = rec->uniqMicAbsFilename();
    ASSERT_TRUE(fs::exists(first));
    Tile* old = grid->presenterAt({0, 14, 0});
    ASSERT_NE(old, nullptr);
    const auto depths = s.editor->cp->journalDepths();

    // A new take at the same column replaces the old one during the countdown; cancelled, the old
    // one is back with its file, and the journal is as it was (nothing to redo either).
    rec->clock = [] { return kNoon + 60; };
    putPlayAt(0);
    micButton->click();
    ASSERT_TRUE(tickUntil(State::Countdown));
    EXPECT_NE(grid->presenterAt({0, 14, 0}), old);
    // The countdown says what the take replaces.
    ASSERT_NE(counter().replaceLabel, nullptr);
    EXPECT_TRUE(counter().replaceLabel->node().activeSelf());
    EXPECT_EQ(counter().replaceLabel->text, "Recording replaces the voice row from bar 1");
    counter().cancelButton->click();
    ASSERT_TRUE(tickUntil(State::Idle));
    tick(3);
    Tile* back = grid->presenterAt({0, 14, 0});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->audioPattern()->fileName(), fs::path(first).filename().string());
    EXPECT_EQ(voiceCells(), 1);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(s.editor->cp->journalDepths().undo, depths.undo);
    EXPECT_EQ(s.editor->cp->journalDepths().redo, 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE packName = 'VOICE'"), 1);
}

TEST_F(RecorderTest, StoppedAfter2Point05SecondsIsTwentyChunksAndAWavOf20x4410Frames) {
    startRecording();
    const int64_t started = theMic().readPosition();
    EXPECT_EQ(started, 0);
    // 2.05 s of capture is 123 frames of 735 samples.
    for (int i = 0; i < 123; ++i) tick();
    rec->stopVoiceRecording();
    EXPECT_EQ(theMic().sampleCount(), 20);
    EXPECT_FALSE(theMic().IsRecording());
    EXPECT_FALSE(director->isPlaying());
    EXPECT_FALSE(showsRec());
    ASSERT_EQ(rec->lastAlignmentShift().value_or(-1), 0);
    const auto samples = vz::test::wavSamples(rec->uniqMicAbsFilename());
    EXPECT_EQ(samples.size(), 2u * 20 * 4410);
    EXPECT_EQ(fs::file_size(rec->uniqMicAbsFilename()), 44u + 20 * 4410 * 4);
    tickUntilReloaded(0);
    Tile* t = grid->presenterAt({0, 14, 0});
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->audioPattern(), nullptr);
    ASSERT_NE(t->audioPattern()->audioClip, nullptr);
    EXPECT_EQ(t->audioPattern()->audioClip->frames().count(), 20 * 4410);
}

TEST_F(RecorderTest, RecordingAtAColumnUnderAThreeBarVoiceTileReplacesIt) {
    startRecording();
    for (int i = 0; i < 20; ++i) tick();
    rec->stopVoiceRecording();
    tick(3);
    Tile* old = grid->presenterAt({0, 14, 0});
    ASSERT_NE(old, nullptr);
    old->refresh(3 * kBarMs / 1000.f);  // covers columns 0..2
    const std::string oldName = rec->uniqMicFilename();
    NodeRef oldNode(&old->node());
    rec->clock = [] { return kNoon + 60; };
    putPlayAt(2);
    startRecording();
    EXPECT_FALSE(oldNode);
    Tile* now = grid->voiceRow.currentVoiceRecordPresenter();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->gridPos().x, 2);
    EXPECT_EQ(voiceCells(), 1);
    rec->stopVoiceRecording();
    EXPECT_NE(rec->uniqMicFilename(), oldName);
}

// A take stopped and a new one started at once at the same column: the first tile goes while
// its file is still being read (a fault found under the sanitizers: the load wrote into it).
TEST_F(RecorderTest, NewTakeAtTheSameColumnWhileTheLastOneLoadsReplacesItSafely) {
    startRecording();
    tick(30);
    micButton->click();  // stop: the tile starts loading the take
    NodeRef first(&grid->presenterAt({0, 14, 0})->node());
    micButton->click();  // at once a new flow at the same column
    ASSERT_TRUE(tickUntil(State::Recording));
    EXPECT_FALSE(first);
    EXPECT_EQ(voiceCells(), 1);
    for (int i = 0; i < 20; ++i) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Tile* now = grid->presenterAt({0, 14, 0});
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, grid->voiceRow.currentVoiceRecordPresenter());
    EXPECT_FALSE(now->voiceFileAlreadyWasLoaded);
    rec->stopVoiceRecording();
    tickUntilReloaded(0);
    EXPECT_TRUE(now->voiceFileAlreadyWasLoaded);
}

// Fault: two flows within one second were given one name, and the second take replaced the
// first take's audio under the first tile.
TEST_F(RecorderTest, TwoRecordingsInTheSameSecondGetTheirOwnFiles) {
    startRecording();
    tick(20);
    rec->stopVoiceRecording();
    const std::string first = rec->uniqMicFilename();
    const auto firstSize = fs::file_size(rec->uniqMicAbsFilename());
    putPlayAt(10);
    startRecording();
    tick(40);
    rec->stopVoiceRecording();
    const std::string second = rec->uniqMicFilename();
    EXPECT_EQ(first, rec->RECORD_TIMESTAMP + "_microphone.wav");
    EXPECT_EQ(second, rec->RECORD_TIMESTAMP + "-2_microphone.wav");
    EXPECT_TRUE(vz::comp::CompositionPersistor::isRecordingFileName(second));
    EXPECT_EQ(fs::file_size(fs::path(Paths::dataDir()) / first), firstSize);
    EXPECT_GT(fs::file_size(fs::path(Paths::dataDir()) / second), firstSize);
    tick(3);
    EXPECT_EQ(grid->presenterAt({0, 14, 0})->groupName(), first);
    EXPECT_EQ(grid->presenterAt({10, 14, 0})->groupName(), second);
}

// Fault: a press while the flow prepared or counted down started a second flow.
TEST_F(RecorderTest, PressesWhilePreparingOrCountingDownAreIgnored) {
    micButton->click();
    tick();
    micButton->click();
    ASSERT_TRUE(tickUntil(State::Countdown));
    micButton->click();
    tick(10);
    micButton->click();
    ASSERT_TRUE(tickUntil(State::Recording));
    EXPECT_EQ(voiceCells(), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE packName = 'VOICE'"), 1);
    micButton->click();  // recording: the press stops it
    EXPECT_EQ(rec->state(), State::Idle);
    EXPECT_FALSE(theMic().IsRecording());
}

// Faults: a device that stopped by itself left IsRecording true for ever, and a stop then went
// round stopVoiceRecording -> Pause -> stopVoiceRecording without end.
TEST_F(RecorderTest, UnpluggedMidTakeEndsItKeepsWhatWasCapturedAndSaysSo) {
    startRecording();
    tick(60);
    mic->unplug();
    tick();
    EXPECT_FALSE(theMic().IsRecording());
    EXPECT_EQ(theMic().lastStopReason(), Mic::StopReason::DeviceLost);
    EXPECT_EQ(rec->state(), State::Idle);
    EXPECT_FALSE(showsRec());
    EXPECT_FALSE(director->isPlaying());
    ASSERT_EQ(notices, std::vector<std::string>{vz::VoiceNotice::MIC_LOST_TITLE});
    EXPECT_TRUE(shown(vz::VoiceNotice::POPUP_NAME));
    const auto samples = vz::test::wavSamples(rec->uniqMicAbsFilename());
    EXPECT_GE(samples.size(), 2u * 9 * 4410);
    tick(3);
    EXPECT_EQ(voiceCells(), 1);
}

TEST_F(RecorderTest, StopPressedAfterTheDeviceWentAwayEndsOnceWithoutGoingRound) {
    startRecording();
    tick(30);
    mic->unplug();
    int pauses = 0;
    const auto handler = director->connect(Director::Event::Paused, [&](Director&) { ++pauses; });
    micButton->click();  // before the microphone's loop noticed
    EXPECT_FALSE(theMic().IsRecording());
    EXPECT_EQ(rec->state(), State::Idle);
    EXPECT_FALSE(showsRec());
    EXPECT_EQ(notices.size(), 1u);
    tick(2);
    EXPECT_LE(pauses, 1);
    EXPECT_TRUE(fs::exists(rec->uniqMicAbsFilename()));
}

// Fault: with no microphone the flow went on to a capture that could not start.
TEST_F(RecorderTest, NoMicrophoneShowsThePopupSayingSoAndPlacesNothing) {
    installMic(HeadlessMicSource{});
    micButton->click();
    for (int i = 0; i < 60 && rec->state() != State::Idle; ++i) tick();
    EXPECT_EQ(rec->state(), State::Idle);
    EXPECT_TRUE(shown(vz::NoRecordPermissionInfoPopup::kClassName));
    auto* p = PopupManager::get(vz::NoRecordPermissionInfoPopup::kClassName)
                  ->node()
                  .getComponent<vz::NoRecordPermissionInfoPopup>();
    EXPECT_TRUE(p->showsNoMicrophone());
    EXPECT_EQ(p->infoText->text, p->noMicrophoneText);
    EXPECT_NE(p->noMicrophoneText.find("No microphone was found"), std::string::npos);
    EXPECT_EQ(voiceCells(), 0);
    EXPECT_FALSE(showsRec());
}

TEST_F(RecorderTest, PermissionRefusedShowsThePopupGrantedOnRequestRecords) {
    mic->setPermission(false, false);
    micButton->click();
    for (int i = 0; i < 120 && rec->state() != State::Idle; ++i) tick();
    EXPECT_TRUE(shown(vz::NoRecordPermissionInfoPopup::kClassName));
    auto* p = PopupManager::get(vz::NoRecordPermissionInfoPopup::kClassName)
                  ->node()
                  .getComponent<vz::NoRecordPermissionInfoPopup>();
    EXPECT_FALSE(p->showsNoMicrophone());
    EXPECT_EQ(voiceCells(), 0);
    EXPECT_FALSE(director->isPlaying());

    PopupManager::hidePopup(vz::NoRecordPermissionInfoPopup::kClassName, true);
    mic->setPermission(false, true);
    startRecording();
    EXPECT_EQ(voiceCells(), 1);
}

// Fault: a frame stalled past the one-second ring made the loop lose a revolution and save
// audio that had been written over.
TEST_F(RecorderTest, StallPastTheRingEndsTheTakeWithAMessageAndSavesOnlyWhatWasRead) {
    startRecording();
    tick(30);
    device->render(static_cast<int>(1.3 * 44100));  // a frame that took 1.3 s
    tick();
    EXPECT_FALSE(theMic().IsRecording());
    EXPECT_EQ(theMic().lastStopReason(), Mic::StopReason::Overrun);
    ASSERT_EQ(notices, std::vector<std::string>{vz::VoiceNotice::OVERRUN_TITLE});
    const auto samples = vz::test::wavSamples(rec->uniqMicAbsFilename());
    EXPECT_EQ(samples.size() / 2, static_cast<size_t>(theMic().sampleCount()) * 4410);
}

// A take that cannot be written (the disk is full) is reported, and its tile goes with it.
TEST_F(RecorderTest, TakeThatCannotBeWrittenSaysSo) {
    startRecording();
    tick(240);  // a take of about 700 kB
    {
        // The database (well under this) still takes its writes; the take does not fit.
        vz::test::FileSizeLimit full(300000);
        rec->stopVoiceRecording();
    }
    EXPECT_EQ(notices, std::vector<std::string>{vz::VoiceNotice::NOT_SAVED_TITLE});
    EXPECT_FALSE(fs::exists(rec->uniqMicAbsFilename()));
    tick(3);
    EXPECT_EQ(grid->presenterAt({0, 14, 0}), nullptr);
    EXPECT_EQ(voiceCells(), 0);
    EXPECT_EQ(rec->state(), State::Idle);
    EXPECT_FALSE(showsRec());
}

// A clip of clicks at 0.25 s and every 0.5 s after, `bars` long.
std::shared_ptr<const AudioClip> clicks(float seconds) {
    const auto frames = static_cast<size_t>(seconds * 44100);
    std::vector<int16_t> s(frames * 2, 0);
    for (size_t f = 11025; f < frames; f += 22050) s[2 * f] = s[2 * f + 1] = 16384;
    return AudioClip::fromSamples(std::move(s), 2);
}

TEST_F(RecorderTest, CalibratedTakeOfTheSongLinesUpWithItWithin1msAtEachLoopbackDelay) {
    Tile* song = place("pk_four", 0, 13);
    song->audioPattern()->audioClip = clicks(4 * kBarMs / 1000.f);
    VoiceCalibration* cal = s.editor->node().getComponentInChildren<VoiceCalibration>();
    ASSERT_NE(cal, nullptr);
    cal->clickSource = engine->createSource("test click");
    for (int delayMs : {0, 40, 200}) {
        SCOPED_TRACE(delayMs);
        HeadlessMicSource loopback;
        loopback.kind = HeadlessMicSource::Kind::Loopback;
        loopback.loopbackDelayMs = delayMs;
        installMic(loopback);
        ASSERT_TRUE(cal->calibrate());
        for (int i = 0; i < 600 && cal->running(); ++i) tick();
        ASSERT_FALSE(cal->running());
        EXPECT_EQ(cal->lastHeard(), VoiceCalibration::CLICKS);
        ASSERT_TRUE(cal->lastDelayMs());
        EXPECT_NEAR(*cal->lastDelayMs(), delayMs, 1.0);

        rec->clock = [delayMs] { return kNoon + delayMs; };
        putPlayAt(1);
        startRecording();
        tick(static_cast<int>(2.5 * 60 * kBarMs / 1000));
        rec->stopVoiceRecording();
        const auto take = vz::test::wavSamples(rec->uniqMicAbsFilename());
        ASSERT_GT(take.size(), 2u * 44100);
        EXPECT_GE(rec->lastAlignmentShift().value_or(-1), VoiceAlignment::calibratedDelaySamples());
        // The take's frame k is the song's frame (1 bar + k): its clicks are where the song has them.
        std::vector<int64_t> found;
        for (size_t f = 0; f < take.size() / 2; ++f)
            if (std::abs(take[2 * f]) > 4000 &&
                (found.empty() || static_cast<int64_t>(f) - found.back() > 4410))
                found.push_back(static_cast<int64_t>(f));
        ASSERT_GE(found.size(), 4u);
        const int64_t bar = grid->playPosition.barFrames().count();
        for (int64_t f : found) {
            const int64_t songFrame = bar + f;
            const int64_t off = (songFrame - 11025) % 22050;
            const int64_t err = std::min(off, 22050 - off);
            EXPECT_LE(err, 44) << "click at take frame " << f;
            if (err > 44) break;
        }
        tick(3);
    }
}

TEST_F(RecorderTest, CalibrationThatHearsNoClickStoresNothingAndSaysSo) {
    VoiceCalibration* cal = s.editor->node().getComponentInChildren<VoiceCalibration>();
    cal->clickSource = engine->createSource("test click");
    HeadlessMicSource file;  // a microphone that hears only silence
    file.kind = HeadlessMicSource::Kind::File;
    file.file = "/nonexistent.wav";
    installMic(file);
    ASSERT_TRUE(cal->calibrate());
    for (int i = 0; i < 600 && cal->running(); ++i) tick();
    EXPECT_EQ(cal->lastHeard(), 0);
    EXPECT_FALSE(VoiceAlignment::isCalibrated());
    EXPECT_EQ(notices, std::vector<std::string>{vz::VoiceNotice::NO_CLICK_TITLE});

    installMic(HeadlessMicSource{});
    notices.clear();
    EXPECT_FALSE(cal->calibrate());
    EXPECT_EQ(notices, std::vector<std::string>{vz::VoiceNotice::NO_CLICK_TITLE});
}

}  // namespace
