// The headless entry points of the export, run as the real binary: `vesmira render` on a data
// directory whose composition the in-process app stored, and a session script that exports from
// the editor. Both against the content server on 127.0.0.1.
#include "e2e/export/ExportScreensTest.h"
#include "e2e/export/RenderBinary.h"
#include "export/TrackListExporterMB.h"
#include "persistence/SQLiteConnection.h"
#include "platform/codec/AudioDecoder.h"
#include "support/BuildDirs.h"

namespace {

using namespace vz;
using namespace vz::platform;
namespace fs = std::filesystem;
using orlenti::Vesmira::comp::TrackList::TrackList;
using orlenti::Vesmira::comp::TrackList::TrackListExporterMB;
using vz::test::CommandRun;
using vz::test::ExportScreensTest;
using vz::test::quoted;
using vz::test::runBinary;

class RenderCommandTest : public ExportScreensTest {
protected:
    fs::path dataDir() const { return tmp->path / "data"; }
    fs::path catalogue() const { return tmp->path / "catalogue"; }
    std::string common(const std::string& url) const {
        return "--data-dir " + quoted(dataDir()) + " --packs " + quoted(catalogue()) + " --content-url " +
               url;
    }
    // Lays down two tiles in the first pack and leaves the app; returns the pack's name.
    std::string storeComposition() {
        EXPECT_TRUE(openEditor(0));
        placeTiles();
        packName = editor().packChoice().currentPackInfo()->packName;
        // The player knows the song's length once its timeline is built.
        TrackList::I->transport.PlayOrPause(false);
        EXPECT_TRUE(app->until([] { return TrackList::I->transport.isPlaying(); }));
        TrackList::I->transport.Stop();
        // What the GUI's export would mix, for comparison.
        mix = offlineMix();
        app.reset();
        return packName;
    }
    std::string packName;
    OfflineMixer mix;
};

TEST_F(RenderCommandTest, RendersTheStoredCompositionToTheSongsExactLength) {
    const std::string pack = storeComposition();
    const fs::path out = tmp->path / "song.mp3";
    const CommandRun r = runBinary(
        "render " + common(server.url("remote/")) + " --pack " + pack + " --out " + quoted(out) + " --jobs 2",
        tmp->path);
    ASSERT_EQ(r.code, 0) << r.err;
    // Stops at "rendered in " because the time taken differs from run to run. The 3.2 s are two
    // bars of 1.6 s, and the clock form drops the fraction: 0:03.
    EXPECT_NE(r.out.find(out.string() + ": 0:03 (3.200 s of audio), rendered in "), std::string::npos)
        << r.out;
    const auto decoded = AudioDecoder::decodeFile(out.string());
    ASSERT_TRUE(decoded.has_value());
    // MP3 is coded in blocks of 1152 samples, and 3.2 s at 44100 Hz is about 122.5 of them, so
    // equal counts also show that the padding was trimmed.
    EXPECT_EQ(decoded->frames(), mix.totalFrames());
    // The same mix as the editor's export: the MP3 decodes close to it sample by sample.
    EXPECT_GT(snrDb(decoded->samples, mix.exportSamples()), 20.0);
    // Nothing else is left: no intermediate WAV, no temporary file beside the output.
    for (const fs::path& dir : {tmp->path, dataDir()})
        for (auto& e : fs::directory_iterator(dir)) {
            // The search covers the whole name, so a suffix in the middle, as in "song.mp3.part1",
            // is caught too. Subfolders are not entered.
            const std::string n = e.path().filename().string();
            EXPECT_EQ(n.find(".wav"), std::string::npos) << n;
            EXPECT_EQ(n.find(".part"), std::string::npos) << n;
        }
}

// This path is checked by length alone, within a range, not against the offline mix.
TEST_F(RenderCommandTest, TheHighQualityPathRecordsTheMixOnce) {
    const std::string pack = storeComposition();
    const fs::path out = tmp->path / "live.mp3";
    const CommandRun r = runBinary("render " + common(server.url("remote/")) + " --pack " + pack + " --out " +
                                       quoted(out) + " --quality high",
                                   tmp->path);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto decoded = AudioDecoder::decodeFile(out.string());
    ASSERT_TRUE(decoded.has_value());
    // The accepted range is 3.15 s up to 3.45 s: little may be cut off, while a longer ending is
    // tolerated.
    EXPECT_GE(decoded->lengthSeconds(), 3.2 - 0.05);
    EXPECT_LT(decoded->lengthSeconds(), 3.2 + 0.25);
}

// Exit code 2 stands for a command line that is refused, 1 for a well-formed one that fails on its
// pack or output path.
TEST_F(RenderCommandTest, FailuresNameTheirCause) {
    const std::string pack = storeComposition();
    const std::string url = server.url("remote/");
    const std::string out = quoted(tmp->path / "x.mp3");
    // `says` is searched for as a part of stderr, so other output around it does not matter.
    struct Case {
        std::string args;
        int code;
        std::string says;
    } cases[] = {
        {"render " + common(url) + " --pack no_such --out " + out, 1, "no such pack: no_such"},
        {"render " + common(url) + " --pack " + pack + " --out " + quoted(tmp->path / "none" / "x.mp3"), 1,
         "cannot write " + (tmp->path / "none" / "x.mp3").string()},
        {"render " + common(url) + " --pack " + pack + " --out " + quoted(tmp->path), 1, "it is a folder"},
        {"render " + common(url) + " --out " + out, 2, "--pack is required"},
        {"render " + common(url) + " --pack " + pack + " --out " + out + " --quality best", 2,
         "--quality is default or high"},
        {"render " + common(url) + " --pack " + pack + " --out " + out + " --jobs 0", 2,
         "--jobs is a number"},
        {"render --frobnicate 1", 2, "unknown option --frobnicate"},
    };
    // EXPECT rather than ASSERT, so one failing case does not hide the ones after it; the
    // arguments are printed to tell them apart.
    for (const Case& c : cases) {
        const CommandRun r = runBinary(c.args, tmp->path);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(tmp->path / "x.mp3"));
}

// The output never replaces a file of the data folder (its database, its tracks), is always an
// MP3 file, and replaces another existing file only when asked to.
TEST_F(RenderCommandTest, TheOutputIsANewMp3OrAnExistingOneOutsideTheDataFolderWithForce) {
    const std::string pack = storeComposition();
    const std::string args = "render " + common(server.url("remote/")) + " --pack " + pack;
    const fs::path db = dataDir() / "vesmira.db";
    ASSERT_TRUE(fs::exists(db));
    const auto dbSize = fs::file_size(db);
    std::ofstream(dataDir() / "Vesmira Old.mp3") << "an exported track";
    std::ofstream(tmp->path / "mine.mp3") << "a file of the user";
    std::ofstream(tmp->path / "notes.txt") << "notes";
    fs::create_symlink(dataDir(), tmp->path / "link");
    struct Case {
        std::string out;
        std::string extra;
        std::string says;
    } cases[] = {
        {(dataDir() / "vesmira.db").string(), "", "--out must name an .mp3 file"},
        {(dataDir() / "vesmira.db").string(), " --force", "--out must name an .mp3 file"},
        {(tmp->path / "link" / "vesmira.db").string(), " --force", "--out must name an .mp3 file"},
        {(tmp->path / "song.wav").string(), "", "--out must name an .mp3 file"},
        {(tmp->path / "notes.txt").string(), " --force", "--out must name an .mp3 file"},
        {(dataDir() / "Vesmira Old.mp3").string(), " --force", "is a file of the data folder"},
        {(tmp->path / "link" / "Vesmira Old.mp3").string(), " --force", "is a file of the data folder"},
        {(tmp->path / "mine.mp3").string(), "", "exists; add --force"},
    };
    for (const Case& c : cases) {
        const CommandRun r = runBinary(args + " --out " + quoted(fs::path(c.out)) + c.extra, tmp->path);
        EXPECT_EQ(r.code, 2) << c.out << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.out << "\n" << r.err;
    }
    EXPECT_EQ(fs::file_size(db), dbSize);
    EXPECT_EQ(fs::file_size(tmp->path / "mine.mp3"), 18u);
    EXPECT_EQ(fs::file_size(dataDir() / "Vesmira Old.mp3"), 17u);
    EXPECT_EQ(fs::file_size(tmp->path / "notes.txt"), 5u);

    // A new MP3 in the data folder, and the user's own file replaced when asked.
    CommandRun r = runBinary(args + " --out " + quoted(dataDir() / "New.MP3"), tmp->path);
    EXPECT_EQ(r.code, 0) << r.err;
    r = runBinary(args + " --out " + quoted(tmp->path / "mine.mp3") + " --force", tmp->path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(AudioDecoder::decodeFile((tmp->path / "mine.mp3").string()).has_value());
    EXPECT_TRUE(AudioDecoder::decodeFile((dataDir() / "New.MP3").string()).has_value());
}

TEST_F(RenderCommandTest, AnEmptyCompositionAndMissingContentAreTold) {
    // Opened once and left empty: the pack's content is cached, its composition has no cell.
    ASSERT_TRUE(openPack(1));
    const std::string second = editor().packChoice().currentPackInfo()->packName;
    app.reset();
    const std::string out = quoted(tmp->path / "x.mp3");
    CommandRun r = runBinary(
        "render " + common(server.url("remote/")) + " --pack " + second + " --out " + out, tmp->path);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("empty composition"), std::string::npos) << r.err;

    // The first pack was never downloaded, and the server is gone.
    auto box = nlohmann::json::parse(std::ifstream(catalogue() / "packbox.json"));
    std::string first;
    for (const auto& p : box["packs"]) {
        const std::string name = p["packName"];
        if (name != second && name.rfind("zz_", 0) != 0) first = name;
    }
    ASSERT_FALSE(first.empty());
    r = runBinary("render " + common("http://127.0.0.1:9/remote/") + " --pack " + first + " --out " + out,
                  tmp->path);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("content unavailable for pack " + first), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(tmp->path / "x.mp3"));
}

// A session script exports from the editor: the name dialog, the busy screen, the share proposal,
// the file and its record.
TEST_F(RenderCommandTest, AHeadlessSessionExportsAndFindsTheFileAndItsRecord) {
    app.reset();
    const fs::path dir = tmp->path / "session";
    fs::create_directories(dir);
    // What loads on threads is waited for, not a number of frames (which may run faster).
    std::ofstream(dir / "script.txt") << "wait until \"GenreCell 0/PackInfoCell 0/Card\" 30\n"
                                         "tap \"GenreCell 0/PackInfoCell 0\"\n"
                                         "wait until \"PatternsTV/Cell 0\" 30\n"
                                         "drag \"PatternsTV/Cell 0\" cell 0 11 0.5\n"
                                         "wait 10 frames\n"
                                         "tap \"ExportButton\"\n"
                                         "wait 0.5 seconds\n"
                                         "snapshot name-dialog\n"
                                         "tap \"TrackNameInputDialog/ConfirmButton\"\n"
                                         "wait until \"ShareNowProposalDialog/LaterButton\" 60\n"
                                         "snapshot share-proposal\n"
                                         "dump\n";
    const CommandRun r =
        runBinary("--headless --script " + quoted(dir / "script.txt") + " " + common(server.url("remote/")) +
                      " --dump " + quoted(dir / "dump.json") + " --snapshots " + quoted(dir),
                  tmp->path);
    ASSERT_EQ(r.code, 0) << r.err;
    auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    const auto& e = dump["export"];
    EXPECT_EQ(e["state"], "done");
    EXPECT_FLOAT_EQ(e["progress"].get<float>(), 1.0f);
    const std::string file = e["lastExportFileName"];
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(fs::exists(dataDir() / file));
    const auto popups = dump["popups"];
    EXPECT_NE(std::find(popups.begin(), popups.end(), "ShareNowProposalDialog"), popups.end());
    EXPECT_TRUE(fs::exists(dir / "name-dialog.png"));

    orm::SQLiteConnection db;
    ASSERT_TRUE(db.open((dataDir() / "vesmira.db").string()));
    auto rows = db.queryRows("SELECT fileName, displayName, clipLength FROM Exportition");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].asString(), file);
    EXPECT_EQ("Vesmira " + rows[0][1].asString() + ".mp3", file);  // the proposal taken as it was
    EXPECT_GT(rows[0][2].asDouble(), 0);
    const auto decoded = AudioDecoder::decodeFile((dataDir() / file).string());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_NEAR(decoded->lengthSeconds(), rows[0][2].asDouble(), 1.0 / 44100);
}

}  // namespace
