// The rows' volume, mute and solo, set through the grid's one entry, in the default export's
// offline mix sample by sample and in the playback's final mix (with the limiter off, and on:
// the same samples either way, the playback late by the limiter's delay); stored per
// composition and row across a restart.
#include "appcore/MasterLimiter.h"
#include "e2e/export/ExportScreensTest.h"
#include "export/TrackListExporterMB.h"
#include "persistence/TrackMix.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Director.h"
#include "platform/audio/FinalMixTap.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::TrackList::GridMix;
using orlenti::Vesmira::comp::TrackList::TrackList;
using orlenti::Vesmira::comp::TrackList::TrackListExporterMB;
using vz::test::ExportScreensTest;

struct Capture : FinalMixTap {
    int64_t firstFrame = 0;
    std::vector<float> samples;
    void onFinalMix(const float* s, int frames, int channels) override {
        samples.insert(samples.end(), s, s + frames * channels);
    }
};

class TrackMixExportTest : public ExportScreensTest {
protected:
    // The app closed and started again on the same data.
    void restart() {
        app.reset();
        AppContentCatalogue::reset();
        app = std::make_unique<test::AppHarness>((tmp->path / "data").string(), server.url("remote/"),
                                                 (tmp->path / "catalogue").string());
        ASSERT_TRUE(app->launched);
        ASSERT_TRUE(app->until([] {
            auto* e = comp::TrackListEditorMB::I;
            return e && DBSingleton::I && DBSingleton::I->initialized && !BusyLocker::isBusy() &&
                   e->packChoice().isChoosingPack() && !e->packChoice().packSelectorViewIsBusy() && App::I &&
                   App::I->packSelector && App::I->packSelector->isReady();
        }));
        app->frames(2);
    }
    // Rows 12 and 10 (placeTiles) and row 8, a third group.
    void placeThree() {
        placeTiles();
        tap("GroupsTV/Cell 2");
        app->frames(2);
        dragToCell("PatternsTV/Cell 0", 0, 8);
        ASSERT_EQ(tilesOnGrid(), 3);
        TrackList::I->transport.PlayOrPause(false);  // the timeline gives the song's length
        ASSERT_TRUE(app->until([] { return TrackList::I->transport.isPlaying(); }));
        TrackList::I->transport.Stop();
    }
    // The export's own offline mix of the grid, as the default export makes it.
    std::vector<float> exportMix() {
        auto& ex = *TrackListExporterMB::I;
        ex.framePacing = false;
        ex.mix().reset(editor().packChoice().currentPack()->barSamples,
                       OfflineMixer::totalSamplesOf(TrackList::I->transport.myDirector->duration()));
        ex.mix().setLimiter(Engine::instance().audio().mixer().limiterEnabled());
        bool done = false;
        auto run = [&]() -> Routine {
            co_await ex.exportCompositionCells();
            done = true;
        };
        ex.startRoutine(run());
        EXPECT_TRUE(app->until([&] { return done; }));
        const auto s = ex.mix().exportSamples();
        return {s.begin(), s.end()};
    }
    // The tiles summed at the gains given by row, with the limiter as the engine has it.
    static std::vector<float> expectedMix(const std::map<int, float>& gains) {
        OfflineMixer mix;
        mix.setLimiter(Engine::instance().audio().mixer().limiterEnabled());
        mix.reset(editor().packChoice().currentPack()->barSamples,
                  OfflineMixer::totalSamplesOf(TrackList::I->transport.myDirector->duration()));
        std::vector<float> bar;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x)
                if (auto* t = TrackList::I->presenterAt({x, y, 0})) {
                    const float g = gains.count(y) ? gains.at(y) : 1.0f;
                    if (g > 0) mix.addCell(*t->audioPattern()->audioClip, x, t->isVoice(), bar, g);
                }
        mix.clampTouched();
        const auto s = mix.exportSamples();
        return {s.begin(), s.end()};
    }
    // The song played from the start, as the final mix hands it on, from the first frame of
    // the song on (the limiter's delay taken out).
    std::vector<float> playback(size_t values) {
        AudioEngine& audio = Engine::instance().audio();
        // The events of the last stop are raised first: a stop's late Stopped event would pause
        // a play of the same frame.
        app->frames(2);
        Capture cap;
        cap.firstFrame = audio.mixer().renderedFrames();
        EXPECT_TRUE(audio.addFinalMixTap(&cap));
        TrackList::I->transport.PlayOrPause(false);
        app->until(
            [&] {
                return TrackList::I->transport.isPlaying() &&
                       TrackList::I->transport.myDirector->playStartedAtOutputFrame().has_value();
            },
            120);
        const auto start = TrackList::I->transport.myDirector->playStartedAtOutputFrame();
        const int64_t from = (start ? *start : 0) - cap.firstFrame + audio.mixer().latencyFrames();
        app->until([&] { return cap.samples.size() >= static_cast<size_t>(from) * 2 + values; }, 2000);
        audio.removeFinalMixTap(&cap);
        TrackList::I->transport.Stop();
        if (cap.samples.size() < static_cast<size_t>(from) * 2 + values) return {};
        return {cap.samples.begin() + from * 2,
                cap.samples.begin() + from * 2 + static_cast<int64_t>(values)};
    }
    static void expectSame(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        int bad = 0;
        for (size_t i = 0; i < got.size() && bad < 3; ++i)
            if (got[i] != want[i]) {
                ADD_FAILURE() << what << ": value " << i << " is " << got[i] << ", want " << want[i];
                ++bad;
            }
    }
};

TEST_F(TrackMixExportTest, GainsMuteAndSoloShapeTheExportAndThePlaybackSampleBySample) {
    ASSERT_TRUE(openEditor(0));
    placeThree();
    GridMix& mix = TrackList::I->mix;
    const auto plain = expectedMix({});
    // The rows the three tiles went to, top to bottom.
    std::vector<int> rows;
    for (int y = 14; y >= 0; --y)
        for (int x = 0; x < 149; ++x)
            if (TrackList::I->presenterAt({x, y, 0}) && (rows.empty() || rows.back() != y)) rows.push_back(y);
    ASSERT_EQ(rows.size(), 3u);
    const int a = rows[0], b = rows[1], z = rows[2];
    struct Case {
        const char* what;
        std::map<int, GridMix::Setting> set;
        std::map<int, float> gains;
    };
    const std::vector<Case> cases = {
        {"all at the defaults", {}, {}},
        {"one row at 50 %, one at 150 %",
         {{a, {0.5f, false, false}}, {z, {1.5f, false, false}}},
         {{a, 0.5f}, {z, 1.5f}}},
        {"a row muted", {{b, {1.0f, true, false}}}, {{b, 0.0f}}},
        {"a row soloed", {{z, {1.0f, false, true}}}, {{a, 0.0f}, {b, 0.0f}}},
        {"a solo beats a mute", {{z, {0.7f, true, true}}}, {{a, 0.0f}, {b, 0.0f}, {z, 0.7f}}},
        {"two solos",
         {{a, {1.0f, false, true}}, {z, {1.0f, true, true}}, {b, {1.0f, true, false}}},
         {{b, 0.0f}}},
    };
    for (bool limiter : {false, true}) {
        MasterLimiter::applyForThisRun(limiter);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (limiter ? ", limiter on" : ", limiter off"));
            for (int r = 0; r < 15; ++r) mix.set(r, c.set.count(r) ? c.set.at(r) : GridMix::Setting{});
            const auto want = expectedMix(c.gains);

            expectSame(exportMix(), want, "export");
            if (c.set.empty() && !limiter) expectSame(want, plain, "defaults");
            expectSame(playback(want.size()), want, "playback");
        }
    }
}

TEST_F(TrackMixExportTest, TheSettingsAreStoredPerCompositionAndRowAndComeBackAfterARestart) {
    ASSERT_TRUE(openEditor(0));
    placeThree();
    EXPECT_TRUE(TrackList::I->mix.set(10, {1.25f, true, false}));
    EXPECT_TRUE(TrackList::I->mix.set(8, {9.0f, false, true}));  // past the maximum
    EXPECT_EQ(TrackList::I->mix.setting(8).volume, GridMix::kMaxVolume);
    EXPECT_TRUE(TrackList::I->mix.set(3, {}));  // the defaults, stored as well
    EXPECT_FALSE(TrackList::I->mix.set(15, {}));
    const int id = editor().cp->composition.ID;
    const auto stored = orm::TrackMix::getAll(id);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 3u);
    EXPECT_EQ((*stored)[1].rowNumber, 8);
    EXPECT_EQ((*stored)[2].mute, 1);
    EXPECT_TRUE((*stored)[0].isDefault());
    restart();
    ASSERT_TRUE(openEditor(0));
    ASSERT_TRUE(app->until([&] { return TrackList::I->mix.compositionID() == editor().cp->composition.ID; }));
    EXPECT_EQ(TrackList::I->mix.setting(10), (GridMix::Setting{1.25f, true, false}));
    EXPECT_EQ(TrackList::I->mix.gain(10), 0.0f);  // row 8 is soloed
    EXPECT_EQ(TrackList::I->mix.gain(8), 1.5f);
    EXPECT_EQ(TrackList::I->transport.audioSources[8]->gain(), 1.5f);
    EXPECT_EQ(TrackList::I->transport.audioSources[12]->gain(), 0.0f);
}

}  // namespace
