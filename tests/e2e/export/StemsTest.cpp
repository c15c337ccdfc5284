// Stems: the mix and one MP3 per track that sounds in it. The pre-encode PCM of the stems against
// the mix sample by sample in the real app; `vesmira render --stems` as the real binary on a
// data directory the app stored (the rows' settings written to its real database), the files
// decoded; a full disk and a refused rename midway through a set; the "Stems" choice of the
// export settings tapped in the app, its track in My tracks. Against the content server on
// 127.0.0.1.
#include <cstdio>
#include <set>

#include "appcore/MasterLimiter.h"
#include "appcore/UI.h"
#include "e2e/export/ExportScreensTest.h"
#include "e2e/export/RenderBinary.h"
#include "export/ExportFailedDialog.h"
#include "export/ExportFlow.h"
#include "export/ExportSettingsDialog.h"
#include "export/StemNames.h"
#include "export/TrackListExporterMB.h"
#include "export/TrackNameInputDialog.h"
#include "persistence/Exportition.h"
#include "persistence/SQLiteConnection.h"
#include "persistence/TrackMix.h"
#include "platform/codec/AudioDecoder.h"
#include "platform/codec/WavHeader.h"
#include "platform/ui/TextInputField.h"
#include "platform/ui/Toggle.h"
#include "support/FileSizeLimit.h"

namespace {

using namespace vz;
using namespace vz::platform;
namespace fs = std::filesystem;
using orlenti::Vesmira::comp::TrackList::GridMix;
using orlenti::Vesmira::comp::TrackList::StemNames;
using orlenti::Vesmira::comp::TrackList::TrackList;
using orlenti::Vesmira::comp::TrackList::TrackListExporterMB;
using vz::test::CommandRun;
using vz::test::ExportScreensTest;
using vz::test::FileSizeLimit;
using vz::test::quoted;
using vz::test::runBinary;

class StemsTest : public ExportScreensTest {
protected:
    fs::path dataDir() const { return tmp->path / "data"; }
    std::string render(const std::string& args) const {
        return "render --data-dir " + quoted(dataDir()) + " --packs " + quoted(tmp->path / "catalogue") +
               " --content-url " + server.url("remote/") + " --pack " + packName + " " + args;
    }
    // Three tiles of three groups on three rows (a, b, c); the song's length known.
    void placeThree() {
        placeTiles();
        tap("GroupsTV/Cell 2");
        app->frames(2);
        dragToCell("PatternsTV/Cell 0", 0, 8);
        ASSERT_EQ(tilesOnGrid(), 3);
        TrackList::I->transport.PlayOrPause(false);
        ASSERT_TRUE(app->until([] { return TrackList::I->transport.isPlaying(); }));
        TrackList::I->transport.Stop();
        packName = editor().packChoice().currentPackInfo()->packName;
        compositionID = editor().cp->composition.ID;
        totalFrames = OfflineMixer::totalSamplesOf(TrackList::I->transport.myDirector->duration());
        // The display name of the group each row's loop comes from.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x)
                if (auto* t = TrackList::I->presenterAt({x, y, 0}))
                    for (const auto& g : editor().packChoice().currentPack()->groups)
                        if (g->assetName == t->audioPattern()->groupName) groupOfRow[y] = g->groupName;
        ASSERT_EQ(groupOfRow.size(), 3u);
        // Top to bottom: the first tile's row, the second's, the third's.
        auto it = groupOfRow.rbegin();
        a = (it++)->first;
        b = (it++)->first;
        c = it->first;
    }
    // "13 Drums.mp3" for grid row 12 holding a loop of Drums: the track as the user counts it.
    std::string stemName(int row) const {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", row + 1);
        return std::string(number) + " " + groupOfRow.at(row) + ".mp3";
    }
    // The offline mix of the grid's tiles at the rows' gains, as 16-bit samples.
    static std::vector<int16_t> mixOfRows(const std::map<int, float>& gains, bool limiter) {
        OfflineMixer mix;
        mix.setLimiter(limiter);
        mix.reset(editor().packChoice().currentPack()->barSamples,
                  OfflineMixer::totalSamplesOf(TrackList::I->transport.myDirector->duration()));
        std::vector<float> bar;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x)
                if (auto* t = TrackList::I->presenterAt({x, y, 0}); t && gains.count(y))
                    mix.addCell(*t->audioPattern()->audioClip, x, t->isVoice(), bar, gains.at(y));
        mix.clampTouched();
        return pcm16(mix.exportSamples());
    }
    static std::vector<int16_t> pcm16(std::span<const float> s) {
        std::vector<int16_t> out(s.size());
        WavHeader::toPcm16Bytes(s, reinterpret_cast<uint8_t*>(out.data()));
        return out;
    }
    // The exporter's own offline mix with the stems collected, as the stems export makes it.
    std::vector<int16_t> exportMixWithStems() {
        auto& ex = *TrackListExporterMB::I;
        ex.framePacing = false;
        ex.mix().reset(editor().packChoice().currentPack()->barSamples, totalFrames);
        ex.mix().setLimiter(Engine::instance().audio().mixer().limiterEnabled());
        ex.collectStems(true);
        bool done = false;
        auto run = [&]() -> Routine {
            co_await ex.exportCompositionCells();
            done = true;
        };
        ex.startRoutine(run());
        EXPECT_TRUE(app->until([&] { return done; }));
        ex.collectStems(false);
        return pcm16(ex.mix().exportSamples());
    }
    static std::vector<int16_t> read(const PcmSource& pcm) {
        std::vector<int16_t> out(static_cast<size_t>(pcm.frames() * pcm.channels()));
        // In blocks of odd sizes, as an encoder's segments read: across the bars' edges.
        for (int64_t at = 0; at < pcm.frames();) {
            const int64_t n = std::min<int64_t>(30011, pcm.frames() - at);
            const auto r = pcm.readFrames(at, n, out.data() + at * pcm.channels());
            EXPECT_TRUE(r) << r.failure().describe();
            at += n;
        }
        return out;
    }
    // Stores the rows' settings in the app's database, as the mix popup does.
    void storeSettings(const std::map<int, GridMix::Setting>& rows) const {
        orm::SQLiteConnection db;
        ASSERT_TRUE(db.open((dataDir() / "vesmira.db").string()));
        for (int r = 0; r < 15; ++r) {
            const GridMix::Setting s = rows.count(r) ? rows.at(r) : GridMix::Setting{};
            ASSERT_EQ(db.execute(orm::TrackMix::UPSERT_SQL, {compositionID, r, static_cast<double>(s.volume),
                                                             s.mute ? 1 : 0, s.solo ? 1 : 0}),
                      1);
        }
    }
    static bool shown(const char* popup) {
        auto v = PopupManager::visiblePopups();
        return std::find(v.begin(), v.end(), popup) != v.end();
    }
    // A popup takes no touch while it slides in or out, as for a user.
    void settle() {
        ASSERT_TRUE(app->until([] {
            for (const char* name :
                 {"TrackNameInputDialog", "ExportSettingsDialog", "ExportFailedDialog",
                  "ShareNowProposalDialog", "TrackPopupDialog", "DeleteTrackConfirmDialog"})
                if (auto* p = PopupManager::get(name); p && p->isAnimating()) return false;
            return true;
        }));
    }
    // The export button, the name typed, the quality choice with the stems toggle, confirmed.
    void chooseStems(const std::string& name) {
        settle();
        tap("ExportButton");
        ASSERT_TRUE(shown("TrackNameInputDialog"));
        vz::UI::getDialog<TrackNameInputDialog>()->inputFieldFileName->setText(name);
        settle();
        tap("TrackNameInputDialog/QualityButton");
        ASSERT_TRUE(shown("ExportSettingsDialog"));
        settle();
        auto* d = vz::UI::getDialog<ExportSettingsDialog>();
        EXPECT_FALSE(d->stemsToggle->isOn());
        tap("ExportSettingsDialog/StemsToggle");
        EXPECT_TRUE(d->stemsToggle->isOn());
        EXPECT_TRUE(d->defaultQualityToggle->isOn());
        // Stems are mixed the quick way: high quality and stems switch each other off.
        tap("ExportSettingsDialog/HighQualityToggle");
        EXPECT_TRUE(d->highQualityToggle->isOn());
        EXPECT_FALSE(d->stemsToggle->isOn());
        tap("ExportSettingsDialog/StemsToggle");
        EXPECT_TRUE(d->stemsToggle->isOn());
        EXPECT_FALSE(d->highQualityToggle->isOn());
        EXPECT_TRUE(d->defaultQualityToggle->isOn());
        tap("ExportSettingsDialog/ConfirmButton");
    }
    static std::set<std::string> filesIn(const fs::path& dir) {
        std::set<std::string> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
        return out;
    }
    // Nothing half made beside or inside: no temporary name anywhere under the scratch folder.
    void expectNoLeftovers() const {
        for (auto& e : fs::recursive_directory_iterator(tmp->path)) {
            const std::string n = e.path().filename().string();
            EXPECT_EQ(n.find(".part"), std::string::npos) << e.path();
        }
    }

    std::string packName;
    int compositionID = 0;
    int64_t totalFrames = 0;
    std::map<int, std::string> groupOfRow;
    int a = 0, b = 0, c = 0;  // the rows of the three tiles
};

// The strongest check there is: the samples each stem hands the encoder against the mix's, with
// the limiter off. Each stem is its row alone, at the row's gain; together they are the mix but
// for the rounding of each to 16 bits. The limiter, on, changes the mix only.
TEST_F(StemsTest, TheStemsPcmSumsToTheMixWithinRoundingAndEachIsItsRowAlone) {
    ASSERT_TRUE(openEditor(0));
    placeThree();
    GridMix& mix = TrackList::I->mix;
    ASSERT_TRUE(mix.set(a, {0.5f, false, false}));
    ASSERT_TRUE(mix.set(c, {1.5f, false, false}));
    const std::map<int, float> gains = {{a, 0.5f}, {b, 1.0f}, {c, 1.5f}};

    MasterLimiter::applyForThisRun(false);
    const std::vector<int16_t> mixPcm = exportMixWithStems();
    const auto& stems = TrackListExporterMB::I->stems();
    ASSERT_EQ(stems.size(), 3u);
    std::vector<std::vector<int16_t>> stemPcm;
    for (const auto& stem : stems) {
        SCOPED_TRACE("row " + std::to_string(stem.row));
        EXPECT_EQ(stem.pcm->frames(), totalFrames);
        stemPcm.push_back(read(*stem.pcm));
        EXPECT_EQ(stemPcm.back(), mixOfRows({{stem.row, gains.at(stem.row)}}, false));
        EXPECT_EQ(stem.fileName(), stemName(stem.row));
    }
    EXPECT_EQ(mixPcm, mixOfRows(gains, false));
    ASSERT_EQ(mixPcm.size(), static_cast<size_t>(totalFrames) * 2);
    int worst = 0;
    size_t sounding = 0;
    for (size_t i = 0; i < mixPcm.size(); ++i) {
        int sum = 0;
        for (const auto& s : stemPcm) sum += s[i];
        worst = std::max(worst, std::abs(sum - mixPcm[i]));
        sounding += mixPcm[i] != 0;
    }
    EXPECT_LE(worst, static_cast<int>(stems.size())) << "one step of 16 bits per stem at most";
    EXPECT_GT(sounding, mixPcm.size() / 2);

    MasterLimiter::applyForThisRun(true);
    const std::vector<int16_t> limited = exportMixWithStems();
    EXPECT_EQ(limited, mixOfRows(gains, true));
    ASSERT_EQ(TrackListExporterMB::I->stems().size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(read(*TrackListExporterMB::I->stems()[k].pcm), stemPcm[k]);
}

// The rows' settings decide which tracks get a file: a track that adds nothing to the mix (muted,
// left out by a solo, at 0 %) gets none. Every file is the song's exact length; the decoded
// stems add up to the decoded mix; the mix is the very file `--out` makes.
TEST_F(StemsTest, RenderWritesTheMixAndOneStemPerSoundingTrackEachTheSongsExactLength) {
    ASSERT_TRUE(openEditor(0));
    placeThree();
    app.reset();
    const CommandRun single =
        runBinary(render("--limiter off --out " + quoted(tmp->path / "song.mp3")), tmp->path);
    ASSERT_EQ(single.code, 0) << single.err;

    struct Case {
        const char* what;
        std::map<int, GridMix::Setting> rows;
        std::vector<int> stems;
    };
    const std::vector<Case> cases = {
        {"all at the defaults", {}, {a, b, c}},
        {"a row muted", {{c, {1.0f, true, false}}}, {a, b}},
        {"a row soloed", {{b, {1.0f, false, true}}}, {b}},
        {"a solo beats a mute; two solos", {{b, {1.0f, true, true}}, {c, {1.5f, false, true}}}, {b, c}},
        {"a row at 0 %", {{a, {0.0f, false, false}}}, {b, c}},
    };
    int n = 0;
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        storeSettings(step.rows);
        const fs::path dir = tmp->path / ("stems" + std::to_string(n++));
        const CommandRun r = runBinary(render("--limiter off --jobs 2 --stems " + quoted(dir)), tmp->path);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(dir.string() + ": Mix.mp3 and " + std::to_string(step.stems.size()) + " stem"),
                  std::string::npos)
            << r.out;
        std::set<std::string> want = {"Mix.mp3"};
        for (int row : step.stems) want.insert(stemName(row));
        EXPECT_EQ(filesIn(dir), want);

        const auto mixed = AudioDecoder::decodeFile((dir / "Mix.mp3").string());
        ASSERT_TRUE(mixed.has_value());
        EXPECT_EQ(mixed->frames(), totalFrames);
        std::vector<float> sum(mixed->samples.size(), 0.0f);
        for (int row : step.stems) {
            const auto stem = AudioDecoder::decodeFile((dir / stemName(row)).string());
            ASSERT_TRUE(stem.has_value()) << stemName(row);
            ASSERT_EQ(stem->frames(), totalFrames) << stemName(row);  // gapless, the song's length
            for (size_t i = 0; i < sum.size(); ++i) sum[i] += stem->samples[i] / 32768.0f;
        }
        // Lossy files: the sum matches the mix within the encoder's noise.
        EXPECT_GT(snrDb(mixed->samples, sum), 20.0);
    }
    storeSettings({});
    const CommandRun again =
        runBinary(render("--limiter off --stems " + quoted(tmp->path / "again")), tmp->path);
    ASSERT_EQ(again.code, 0) << again.err;
    const auto bytes = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(tmp->path / "again" / "Mix.mp3"), bytes(tmp->path / "song.mp3"));
    expectNoLeftovers();
}

// A set is written whole or not at all: the disk filling up once the stems are done (the mix,
// the largest file, refused), and a rename refused at the end, leave nothing of the set, and the
// command says why and fails.
TEST_F(StemsTest, ARefusedWriteMidwayLeavesNoHalfSet) {
    ASSERT_TRUE(openEditor(0));
    placeThree();
    app.reset();
    const fs::path whole = tmp->path / "whole";
    CommandRun r = runBinary(render("--stems " + quoted(whole)), tmp->path);
    ASSERT_EQ(r.code, 0) << r.err;
    uintmax_t stemBytes = 0;
    for (int row : {a, b, c}) stemBytes = std::max(stemBytes, fs::file_size(whole / stemName(row)));
    const uintmax_t mixBytes = fs::file_size(whole / "Mix.mp3");
    ASSERT_LT(stemBytes, mixBytes) << "half-silent stems are smaller than the mix";

    const fs::path full = tmp->path / "full";
    {
        // The render inherits the limit: every file it writes stops growing there.
        FileSizeLimit disk((stemBytes + mixBytes) / 2);
        r = runBinary(render("--stems " + quoted(full)), tmp->path);
    }
    EXPECT_EQ(r.code, 1);
    // Named as the user knows it, not by the name it was being built under.
    EXPECT_NE(r.err.find("Cannot write " + (full / "Mix.mp3").string() + ": File too large"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(full));

    // Into a folder of the user's with --force: one stem's name is taken by a folder that holds
    // something, so its rename is refused after others went in; they come out again, the user's
    // files stay.
    const fs::path mine = tmp->path / "mine";
    fs::create_directories(mine / stemName(b));
    std::ofstream(mine / stemName(b) / "keep.txt") << "mine";
    std::ofstream(mine / "notes.txt") << "notes";
    r = runBinary(render("--force --stems " + quoted(mine)), tmp->path);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Cannot write " + (mine / stemName(b)).string()), std::string::npos) << r.err;
    EXPECT_EQ(filesIn(mine), (std::set<std::string>{"notes.txt", stemName(b)}));
    EXPECT_TRUE(fs::exists(mine / stemName(b) / "keep.txt"));
    expectNoLeftovers();
}

// The "Stems" choice of the export settings, tapped as a user taps it: it goes with the quick
// export (high quality switches it off and back), and the export it makes is the mix as a track
// of My tracks, as ever, with the stems of the tracks that sound in a folder beside it. My tracks
// says so on the row, and deleting the track deletes its stems.
TEST_F(StemsTest, TheStemsChoiceExportsTheMixAsATrackWithItsStemsBesideIt) {
    ASSERT_TRUE(openEditor(0));
    placeThree();
    ASSERT_TRUE(TrackList::I->mix.set(c, {1.0f, true, false}));
    auto& exporter = *TrackListExporterMB::I;
    const std::string proposal = editor().packChoice().currentPackInfo()->title + " 1";
    chooseStems("With stems");
    EXPECT_TRUE(BusyLocker::isBusy());
    ASSERT_TRUE(app->until([&] { return !exporter.isExporting(); }, 3000));
    EXPECT_FALSE(BusyLocker::isBusy());
    ASSERT_EQ(exporter.state(), TrackListExporterMB::State::Done) << exporter.lastFailure();

    const std::string mp3 = "Vesmira " + proposal + ".mp3";
    const fs::path folder = dataDir() / ("Vesmira " + proposal + " stems");
    EXPECT_EQ(exporter.lastExportFileName, mp3);
    const auto rs = orm::Exportition::getAll();
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].fileName, mp3);
    EXPECT_EQ(rs[0].displayName, "With stems");
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{stemName(a), stemName(b)}));
    for (const fs::path& f : {dataDir() / mp3, folder / stemName(a), folder / stemName(b)}) {
        const auto decoded = AudioDecoder::decodeFile(f.string());
        ASSERT_TRUE(decoded.has_value()) << f;
        EXPECT_EQ(decoded->frames(), totalFrames) << f;
    }
    EXPECT_TRUE(shown("ShareNowProposalDialog"));
    expectNoLeftovers();

    // My tracks lists the mix, as any export, and says it has stems; deleting it takes both.
    settle();
    tap("ShareNowProposalDialog/ShareButton");
    settle();
    app->frames(20);
    ASSERT_TRUE(visible("MyTracksView"));
    const std::string row = "MyTrack " + std::to_string(rs[0].ID);
    Node* stems = Node::findByPath(row + "/Background/Stems");
    ASSERT_NE(stems, nullptr);
    EXPECT_TRUE(stems->activeInHierarchy());
    tap(row + "/MoreButton");
    app->frames(20);
    tap("TrackPopupDialog/Card/DeleteButton");
    app->frames(20);
    tap("DeleteTrackConfirmDialog/Card/DeleteButton");
    app->frames(20);
    EXPECT_TRUE(orm::Exportition::getAll().empty());
    EXPECT_FALSE(fs::exists(dataDir() / mp3));
    EXPECT_FALSE(fs::exists(folder));
}

// The disk fills up once the stems are done: the user is told why, and there is no track, no
// record, no stems folder and nothing half made.
TEST_F(StemsTest, AFullDiskDuringAStemsExportLeavesNoTrackNoStemsAndTellsTheUser) {
    ASSERT_TRUE(openEditor(0));
    placeThree();
    auto& exporter = *TrackListExporterMB::I;
    // The sizes a whole set has, from a set made first.
    MasterLimiter::applyForThisRun(false);
    bool finished = false;
    auto run = [&]() -> Routine {
        co_await exporter.stemsExportTo(*TrackList::I, (tmp->path / "probe" / "Mix.mp3").string(),
                                        (tmp->path / "probe").string());
        finished = true;
    };
    exporter.startRoutine(run());
    ASSERT_TRUE(app->until([&] { return finished; }, 3000));
    ASSERT_EQ(exporter.state(), TrackListExporterMB::State::Done) << exporter.lastFailure();
    uintmax_t stemBytes = 0;
    for (int row : {a, b, c})
        stemBytes = std::max(stemBytes, fs::file_size(tmp->path / "probe" / stemName(row)));
    const uintmax_t mixBytes = fs::file_size(tmp->path / "probe" / "Mix.mp3");
    ASSERT_LT(stemBytes, mixBytes);
    {
        FileSizeLimit disk((stemBytes + mixBytes) / 2);
        chooseStems("Full");
        ASSERT_TRUE(app->until([&] { return !exporter.isExporting(); }, 3000));
    }
    EXPECT_EQ(exporter.state(), TrackListExporterMB::State::Failed);
    EXPECT_TRUE(exporter.lastExportFileName.empty());
    EXPECT_TRUE(orm::Exportition::getAll().empty());
    for (auto& e : fs::directory_iterator(dataDir())) {
        const std::string n = e.path().filename().string();
        EXPECT_EQ(n.find(".mp3"), std::string::npos) << n;
        EXPECT_EQ(n.find("stems"), std::string::npos) << n;
    }
    expectNoLeftovers();
    EXPECT_FALSE(BusyLocker::isBusy());
    ASSERT_TRUE(shown("ExportFailedDialog"));
    EXPECT_EQ(
        vz::UI::getDialog<ExportFailedDialog>()->message(),
        std::string(orlenti::Vesmira::comp::TrackList::ExportFlow::EXPORT_FAILED_TEXT) + "File too large.");
    EXPECT_FALSE(DBSingleton::db().inTransaction());
}

TEST_F(StemsTest, StemsOptionsThatCannotWorkAreUsageErrors) {
    ASSERT_TRUE(openEditor(0));
    placeThree();
    app.reset();
    std::ofstream(tmp->path / "file.txt") << "a file";
    fs::create_directories(tmp->path / "busy");
    std::ofstream(tmp->path / "busy" / "x.txt") << "x";
    fs::create_directories(dataDir() / "old");
    std::ofstream(dataDir() / "old" / "x.txt") << "x";
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--stems " + quoted(tmp->path / "s") + " --out " + quoted(tmp->path / "x.mp3"),
         "--out and --stems exclude each other"},
        {"--stems " + quoted(tmp->path / "s") + " --quality high", "--stems mixes offline"},
        {"--stems " + quoted(tmp->path / "file.txt"), "is a file, not a folder"},
        {"--stems " + quoted(tmp->path / "busy"), "is not empty; add --force"},
        {"--force --stems " + quoted(dataDir()), "is a folder of the data folder"},
        {"--force --stems " + quoted(dataDir() / "old"), "is a folder of the data folder"},
        {"", "--out or --stems is required"},
    };
    for (const Case& step : cases) {
        const CommandRun r = runBinary(render(step.args), tmp->path);
        EXPECT_EQ(r.code, 2) << step.args << "\n" << r.err;
        EXPECT_NE(r.err.find(step.says), std::string::npos) << step.args << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(tmp->path / "s"));
    EXPECT_EQ(filesIn(tmp->path / "busy"), std::set<std::string>{"x.txt"});
    // An empty folder is taken, in the data folder too.
    fs::create_directories(dataDir() / "empty");
    const CommandRun r = runBinary(render("--stems " + quoted(dataDir() / "empty")), tmp->path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(filesIn(dataDir() / "empty").size(), 4u);
}

}  // namespace
