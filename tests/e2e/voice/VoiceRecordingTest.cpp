// Voice recording end to end: the real app on the headless backend against the content server,
// the headless microphone hearing a file or the app's own sound looped back. A take recorded over
// the playing song is stored, survives a restart and plays where it was sung; after a
// calibration a take of the song itself lines up with the song; the command-line options reach
// the microphone.
#include <sys/wait.h>

#include <cmath>
#include <cstring>

#include "e2e/ScreensFixture.h"
#include "persistence/Cell.h"
#include "platform/audio/FinalMixTap.h"
#include "platform/audio/Mixer.h"
#include "platform/mic/headless/HeadlessMicBackend.h"
#include "platform/ui/Toast.h"
#include "support/BuildDirs.h"
#include "support/WavTestFiles.h"
#include "voice/PreRecordCounterPopup.h"
#include "voice/RecordingMeter.h"
#include "voice/VoiceAlignment.h"
#include "voice/VoiceCalibration.h"
#include "voice/VoiceNotice.h"
#include "voice/VoicePatternRecorder.h"

namespace {

using namespace vz;
using namespace vz::platform;
namespace fs = std::filesystem;
using orlenti::Vesmira::comp::TrackList::AudioPatternTilePresenter05f;
using orlenti::Vesmira::comp::TrackList::TrackList;
using vz::comp::VoiceCalibration;
using vz::comp::VoicePatternRecorder;
using vz::test::ScreensTest;
using State = VoicePatternRecorder::State;
using vz::PreRecordCounterPopup;

// Keeps the final mix as mono, with the output frame it started at.
struct OutputProbe : FinalMixTap {
    // The callback never sets this. The test fills it from the mixer's rendered frame count just
    // before adding the tap, so that mono[i] stands for output frame firstFrame + i.
    int64_t firstFrame = 0;
    std::vector<float> mono;
    // Averages the interleaved channels of each frame instead of summing them, so a click at 0.8
    // in both channels stays 0.8 and one threshold serves for any channel count.
    void onFinalMix(const float* s, int frames, int channels) override {
        for (int f = 0; f < frames; ++f) {
            float v = 0;
            for (int c = 0; c < channels; ++c) v += s[f * channels + c];
            mono.push_back(v / static_cast<float>(channels));
        }
    }
};

using vz::test::wavSamples;

class VoiceRecordingTest : public ScreensTest {
protected:
    static VoicePatternRecorder& recorder() { return *VoicePatternRecorder::I; }
    static bool popupShown(const char* name) {
        auto v = PopupManager::visiblePopups();
        return std::find(v.begin(), v.end(), name) != v.end();
    }
    static void installMic(const HeadlessMicSource& src) { Engine::instance().installMicrophone(&src); }
    bool untilState(State st, int limit = 600) {
        return app->until([st] { return VoicePatternRecorder::I && recorder().state() == st; }, limit);
    }
    // Relaunches the app on the same data directory and waits for the catalogue.
    void restart() {
        const std::string packs = (tmp->path / "catalogue").string();
        app.reset();
        AppContentCatalogue::reset();
        app = std::make_unique<test::AppHarness>((tmp->path / "data").string(), server.url("remote/"), packs);
        ASSERT_TRUE(app->launched);
        ASSERT_TRUE(app->until([] {
            auto* e = comp::TrackListEditorMB::I;
            return e && DBSingleton::I && DBSingleton::I->initialized && !BusyLocker::isBusy() &&
                   e->packChoice().isChoosingPack() && !e->packChoice().packSelectorViewIsBusy() && App::I &&
                   App::I->packSelector && App::I->packSelector->isReady();
        }));
        app->frames(2);
    }
    // The mic tapped: the flow prepares and shows the countdown.
    void startTake() {
        tap("MicButton");
        ASSERT_TRUE(untilState(State::Countdown));
    }
    // After the countdown, `seconds` sung, then the mic tapped again.
    void finishTake(double seconds) {
        ASSERT_TRUE(untilState(State::Recording));
        app->frames(static_cast<int>(seconds * 60));
        tap("MicButton");
        ASSERT_EQ(recorder().state(), State::Idle);
        app->frames(5);
    }
    std::string writeMicFile(const std::vector<int64_t>& clicksAt, int64_t frames) {
        std::vector<int16_t> s(static_cast<size_t>(frames), 0);
        for (int64_t c : clicksAt) s[static_cast<size_t>(c)] = 26000;
        const std::string path = (tmp->path / "voice.wav").string();
        test::writeMonoWav(path, s);
        return path;
    }
    // The song's tile: the one tile off the voice row.
    static AudioPatternTilePresenter05f* songTile() {
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 149; ++x)
                if (auto* t = tileAt(x, y)) return t;
        return nullptr;
    }
    static int voiceCol() {
        for (int x = 0; x < 149; ++x)
            if (tileAt(x, 14)) return x;
        return -1;
    }
};

TEST_F(VoiceRecordingTest, TakeOverThePlayingSongIsStoredSurvivesARestartAndPlaysWhereItWasSung) {
    HeadlessMicSource file;
    file.kind = HeadlessMicSource::Kind::File;
    file.file = writeMicFile({22050, 66150}, 3 * 44100);
    installMic(file);
    ASSERT_TRUE(openEditor(0));
    dragToCell("PatternsTV/Cell 0", 0, 11);  // the song
    AudioPatternTilePresenter05f* song = songTile();
    ASSERT_NE(song, nullptr);
    const Vec3i songAt = song->gridPos();
    tap("PlayPauseButton");
    app->frames(60);
    ASSERT_TRUE(TrackList::I->transport.myDirector->isPlaying());

    startTake();
    app->frames(2);
    EXPECT_TRUE(popupShown(PreRecordCounterPopup::kClassName));
    EXPECT_FALSE(TrackList::I->transport.myDirector->isPlaying());
    finishTake(2.5);
    const std::string name = recorder().uniqMicFilename();
    const int64_t shift = recorder().lastAlignmentShift().value_or(0);
    const int col = voiceCol();
    ASSERT_GE(col, 0);
    EXPECT_EQ(tileAt(col, 14)->groupName(), name);
    EXPECT_TRUE(fs::exists(tmp->path / "data" / name));
    const auto take = wavSamples((tmp->path / "data" / name).string());
    EXPECT_NEAR(static_cast<double>(take.size() / 2), 2.5 * 44100, 0.15 * 44100);

    restart();
    ASSERT_TRUE(openEditor(0));
    AudioPatternTilePresenter05f* voice = tileAt(col, 14);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->groupName(), name);
    ASSERT_TRUE(voice->audioPattern() && voice->audioPattern()->audioClip);
    EXPECT_EQ(voice->audioPattern()->audioClip->frames().count(), static_cast<int64_t>(take.size() / 2));

    // Only the take plays: the first click of the file sounds 0.5 s after the column's start.
    editor().cp->destroyPresenterAtGridPos(songAt, true);
    app->frames(2);
    OutputProbe probe;
    AudioEngine& audio = Engine::instance().audio();
    probe.firstFrame = audio.mixer().renderedFrames();
    ASSERT_TRUE(audio.addFinalMixTap(&probe));
    TrackList::I->transport.seekToCol(col);
    TrackList::I->transport.PlayOrPause(false);
    app->until([] { return TrackList::I->transport.myDirector->playStartedAtOutputFrame().has_value(); },
               120);
    app->frames(90);
    audio.removeFinalMixTap(&probe);
    const auto playStart = TrackList::I->transport.myDirector->playStartedAtOutputFrame();
    ASSERT_TRUE(playStart);
    int64_t heard = -1;
    for (size_t i = 0; i < probe.mono.size(); ++i)
        if (std::fabs(probe.mono[i]) > 0.3f) {
            heard = probe.firstFrame + static_cast<int64_t>(i);
            break;
        }
    ASSERT_GE(heard, 0) << "the take was not heard";
    // The final mix comes out of the mixer late by the limiter's look-ahead.
    const int64_t late = audio.mixer().latencyFrames();
    EXPECT_NEAR(static_cast<double>(heard - late - *playStart), static_cast<double>(22050 - shift), 44.1);
}

TEST_F(VoiceRecordingTest, CalibratedTakeOfTheSongLinesUpWithTheSongWithin1ms) {
    VoiceCalibration* cal = VoicePatternRecorder::I->node().getComponent<VoiceCalibration>();
    ASSERT_NE(cal, nullptr);
    bool opened = false;
    for (int delayMs : {0, 40, 200}) {
        SCOPED_TRACE(delayMs);
        HeadlessMicSource loop;
        loop.kind = HeadlessMicSource::Kind::Loopback;
        loop.loopbackDelayMs = delayMs;
        installMic(loop);
        if (opened) {
            ASSERT_TRUE(backToCatalogue());
        }
        tap("MoreTab");
        ASSERT_TRUE(app->until([] { return visible("MoreView"); }, 120));
        app->frames(30);
        tap("CalibrateButton");
        ASSERT_TRUE(cal->running());
        ASSERT_TRUE(app->until([cal] { return !cal->running(); }, 900));
        ASSERT_TRUE(cal->lastDelayMs());
        EXPECT_NEAR(*cal->lastDelayMs(), delayMs, 1.0);
        EXPECT_NEAR(Prefs::getFloat(comp::VoiceAlignment::DELAY_PREF_KEY), delayMs, 1.0);
        EXPECT_TRUE(popupShown(VoiceNotice::POPUP_NAME));
        PopupManager::hidePopup(VoiceNotice::POPUP_NAME, true);
        tap("PackSelectorTab");
        app->frames(30);
        ASSERT_TRUE(openEditor(0));
        if (!opened) dragToCell("PatternsTV/Cell 0", 0, 11);
        opened = true;
        AudioPatternTilePresenter05f* song = songTile();
        ASSERT_NE(song, nullptr);
        const int songCol = song->gridPos().x;
        TrackList::I->transport.seekToCol(songCol);
        startTake();
        finishTake(1.2);
        const auto take = wavSamples((tmp->path / "data" / recorder().uniqMicFilename()).string());
        ASSERT_GT(take.size(), 2u * 22050);

        // The song as the take should hold it: the loop's mono mix from the column's start.
        const auto& clip = song->audioPattern()->audioClip;
        std::vector<float> songMono(static_cast<size_t>(clip->frames().count()) * clip->channels());
        clip->getData(songMono.data(), Frames(0), clip->frames());
        auto songAt = [&](int64_t f) {
            if (f < 0 || f >= clip->frames().count()) return 0.0;
            double v = 0;
            for (int c = 0; c < clip->channels(); ++c)
                v += songMono[static_cast<size_t>(f * clip->channels() + c)];
            return v / clip->channels();
        };
        // The lag at which take and song agree best, over half a second, within 0.25 s either way.
        int bestLag = 0;
        double best = -1e300;
        for (int lag = -11025; lag <= 11025; ++lag) {
            double sum = 0;
            for (int64_t k = 0; k < 22050; k += 2) sum += take[static_cast<size_t>(2 * k)] * songAt(k + lag);
            if (sum > best) {
                best = sum;
                bestLag = lag;
            }
        }
        EXPECT_LE(std::abs(bestLag), 44) << "the take is off by " << bestLag << " frames";
    }
}

// The code stays -1 if the program could not be started or did not exit normally, for instance
// when a signal ended it.
struct SessionRun {
    int code = -1;
    std::string output;
};

// The real binary headless with a script and extra options, against the fixture's server.
SessionRun runBinary(const fs::path& dir, const std::string& url, const std::string& packs,
                     const std::string& script, const std::string& extra, const std::string& data) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(dir / "session.txt") << script;
    const std::string cmd = std::string(VZ_BINARY_DIR) + "/vesmira --headless --script " +
                            (dir / "session.txt").string() + " --data-dir " + (dir / data).string() +
                            " --dump " + (dir / "dump.json").string() + " --snapshots " + dir.string() +
                            " --packs " + packs + " --content-url " + url + " " + extra + " 2>&1";
    SessionRun r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) r.output += buf;
    // pclose waits for the program and returns a wait status, not the exit code, hence the macros.
    // A status of -1 does not count as a normal exit.
    const int st = p ? pclose(p) : -1;
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

nlohmann::json readDump(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, a missing or malformed dump gives a discarded value, which
    // callers test before indexing.
    return nlohmann::json::parse(ss.str(), nullptr, false);
}

TEST_F(VoiceRecordingTest, CommandLineMicrophoneOptionsReachTheRecorder) {
    const std::string packs = (tmp->path / "catalogue").string();
    const std::string url = server.url("remote/");
    // A first start: the tutorial opens its pack in the editor; its dialog is closed.
    // (The pack loads on threads: waited for, not for a number of frames, which may run faster.)
    const std::string open =
        "wait until \"FirstTutorialDialog/Step2Button\" 30\ntap \"FirstTutorialDialog/Step2Button\"\n"
        "wait 1 seconds\n";

    SessionRun bad = runBinary(tmp->path, url, packs, "wait 1 frames\n", "--mic-loopback soon", "bad-data");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("bad --mic-loopback"), std::string::npos) << bad.output;

    SessionRun none = runBinary(tmp->path, url, packs, open + "tap \"MicButton\"\nwait 1 seconds\n",
                                "--no-mic", "none-data");
    ASSERT_EQ(none.code, 0) << none.output;
    auto d = readDump(tmp->path / "dump.json");
    ASSERT_FALSE(d.is_discarded());
    EXPECT_EQ(d["voice"]["state"], "idle");
    EXPECT_EQ(d["voice"]["micButtonInteractable"], true);
    const auto popups = d["popups"].dump();
    EXPECT_NE(popups.find("NoRecordPermissionInfoPopup"), std::string::npos) << popups;

    const std::string mic = writeMicFile({22050}, 2 * 44100);
    SessionRun rec = runBinary(tmp->path, url, packs,
                               open +
                                   "tap \"MicButton\"\nwait 1.5 seconds\ndump\nwait 3 seconds\n"
                                   "tap \"MicButton\"\nwait 0.5 seconds\n",
                               "--mic-file " + mic, "file-data");
    ASSERT_EQ(rec.code, 0) << rec.output;
    d = readDump(tmp->path / "dump.json");
    ASSERT_FALSE(d.is_discarded());
    EXPECT_EQ(d["voice"]["state"], "idle");
    const std::string name = d["voice"]["fileName"];
    EXPECT_TRUE(fs::exists(tmp->path / "file-data" / name)) << name;
    bool voiceTile = false;
    for (const auto& t : d["grid"]) voiceTile = voiceTile || t["row"] == 14;
    EXPECT_TRUE(voiceTile) << d["grid"].dump();
}

// While a take records, the meter shows the time it has run and how loud the microphone is (a
// tone: well up; silence: nothing); it is hidden before and after. The first take kept without a
// calibration says once where to calibrate; the next one says nothing.
TEST_F(VoiceRecordingTest, TheMeterShowsTimeAndLevelAndTheFirstUncalibratedTakeSuggestsCalibrating) {
    ASSERT_FALSE(comp::VoiceAlignment::isCalibrated());
    HeadlessMicSource tone;
    tone.kind = HeadlessMicSource::Kind::Tone;
    tone.toneLevel = 0.25f;
    installMic(tone);
    ASSERT_TRUE(openEditor(0));
    auto* meter = Node::findByPath("RecordingMeter");
    EXPECT_EQ(meter, nullptr);  // hidden: not an active object
    auto* m = Node::findByPath("VoiceRecorder")->getComponent<comp::RecordingMeter>();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->panel, nullptr);
    EXPECT_FALSE(m->panel->activeSelf());

    startTake();
    EXPECT_FALSE(m->panel->activeSelf());  // the countdown is not the take
    ASSERT_TRUE(untilState(State::Recording));
    app->frames(100);  // 1.7 s
    EXPECT_TRUE(m->panel->activeInHierarchy());
    EXPECT_EQ(m->timeText->text, "0:01");
    EXPECT_GT(m->level(), 0.6f);  // a tone at -12 dBFS RMS on a bar from -54 dB
    EXPECT_NEAR(m->levelFill->fillAmount, m->level(), 1e-6);
    tap("MicButton");
    ASSERT_EQ(recorder().state(), State::Idle);
    app->frames(20);
    EXPECT_FALSE(m->panel->activeSelf());
    // A hint that blocks nothing: the play button takes the next tap.
    EXPECT_EQ(Toast::shown(), "Calibrate for your headphones in More");
    EXPECT_FALSE(popupShown(VoiceNotice::POPUP_NAME));
    app->frames(4 * 60);
    EXPECT_EQ(Toast::shown(), "");

    HeadlessMicSource quiet;
    quiet.kind = HeadlessMicSource::Kind::Tone;
    quiet.toneLevel = 0.0f;
    installMic(quiet);
    tap("PlayPauseButton");  // away from the take's end
    app->frames(10);
    tap("PlayPauseButton");
    startTake();
    ASSERT_TRUE(untilState(State::Recording));
    app->frames(30);
    EXPECT_EQ(m->level(), 0.f);
    tap("MicButton");
    app->frames(20);
    EXPECT_EQ(Toast::shown(), "");  // once only
    EXPECT_EQ(comp::RecordingMeter::elapsedText(0), "0:00");
    EXPECT_EQ(comp::RecordingMeter::elapsedText(75.9), "1:15");
}

}  // namespace
