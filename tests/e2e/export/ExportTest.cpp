// The export end to end: the real app on the headless backend against the content server on
// 127.0.0.1; tiles dropped with fingers, the export button and its dialogs tapped, the MP3 file
// decoded and its Exportition record read back.
#include <cmath>

#include "appcore/AppSignals.h"
#include "appcore/UI.h"
#include "e2e/export/ExportScreensTest.h"
#include "export/ExportFailedDialog.h"
#include "export/ExportFlow.h"
#include "export/ExportProgressDialog.h"
#include "export/ExportSettingsDialog.h"
#include "export/OutputAudioRecorder.h"
#include "export/TrackListExporterMB.h"
#include "export/TrackNameInputDialog.h"
#include "export/mytracks/MyTrackWidget.h"
#include "export/mytracks/MyTracksView.h"
#include "export/mytracks/ShareNowProposalDialog.h"
#include "packs/Accent.h"
#include "persistence/Exportition.h"
#include "platform/codec/AudioDecoder.h"
#include "platform/core/TempFile.h"
#include "platform/services/Share.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInputField.h"
#include "platform/ui/Toggle.h"
#include "scenes/SessionDump.h"
#include "support/FileSizeLimit.h"

namespace {

using namespace vz;
using namespace vz::platform;
namespace fs = std::filesystem;
using orlenti::Vesmira::comp::TrackList::TrackList;
using orlenti::Vesmira::comp::TrackList::TrackListExporterMB;
using vz::test::ExportScreensTest;
using vz::test::FileSizeLimit;
using State = TrackListExporterMB::State;

class ExportTest : public ExportScreensTest {
protected:
    void SetUp() override {
        ExportScreensTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(openEditor(0));
        progressListener = Signals::get<BusyProgress>().connect([this](float p) { progress.push_back(p); });
    }
    void TearDown() override { ExportScreensTest::TearDown(); }
    static TrackListExporterMB& exporter() { return *TrackListExporterMB::I; }
    static std::string dataFile(const std::string& name) { return exporter().getAbsName(name); }
    static std::string title() { return editor().packChoice().currentPackInfo()->title; }
    static std::vector<orm::Exportition> records() { return orm::Exportition::getAll(); }
    static bool shown(const char* popup) {
        auto v = PopupManager::visiblePopups();
        return std::find(v.begin(), v.end(), popup) != v.end();
    }
    // Files in the data directory other than the database and the prefs.
    std::vector<std::string> audioFiles() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(exporter().exportsPath)) {
            const std::string n = e.path().filename().string();
            if (n.find(".mp3") != std::string::npos || n.find(".wav") != std::string::npos) out.push_back(n);
        }
        return out;
    }
    // Taps the export button and confirms the name dialog with `name` (none: the proposal).
    void exportNamed(const std::optional<std::string>& name) {
        settle();
        tap("ExportButton");
        ASSERT_TRUE(shown("TrackNameInputDialog"));
        if (name) vz::UI::getDialog<TrackNameInputDialog>()->inputFieldFileName->setText(*name);
        tap("TrackNameInputDialog/ConfirmButton");
    }
    // A popup takes no touch while it slides in or out, as for a user.
    void settle() {
        ASSERT_TRUE(app->until([] {
            for (const char* name : {"TrackNameInputDialog", "ExportSettingsDialog", "ExportProgressDialog",
                                     "ExportFailedDialog", "ShareNowProposalDialog", "TrackPopupDialog"})
                if (auto* p = PopupManager::get(name); p && p->isAnimating()) return false;
            return true;
        }));
    }
    void closePopup(const std::string& button) {
        settle();
        tap(button);
        settle();
    }
    // Index of the first frame louder than -40 dB.
    template <typename Samples>
    static size_t onsetFrame(const Samples& s, float fullScale) {
        for (size_t i = 0; i < s.size(); ++i)
            if (std::abs(s[i] / fullScale) > 0.01f) return i / 2;
        return s.size() / 2;
    }
    bool waitForTheExport(int limit = 3000) {
        return app->until([] { return !exporter().isExporting(); }, limit);
    }

    std::vector<float> progress;
    vz::platform::Connection progressListener;
};

TEST_F(ExportTest, TheDefaultExportStoresTheMp3AndItsRecordAndTheSongDecodesToItsExactLength) {
    placeTiles();
    const std::string proposal = title() + " 1";
    exportNamed("My Song");
    EXPECT_EQ(exporter().lastProposalName, proposal);  // the first export of the pack proposes title + 1
    EXPECT_TRUE(BusyLocker::isBusy());
    ASSERT_TRUE(waitForTheExport());
    EXPECT_FALSE(BusyLocker::isBusy());
    EXPECT_EQ(exporter().state(), State::Done);

    // The typed name is the record's; the file keeps the proposed one.
    const std::string mp3 = "Vesmira " + proposal + ".mp3";
    EXPECT_EQ(exporter().lastExportFileName, mp3);
    auto rs = records();
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].displayName, "My Song");
    EXPECT_EQ(rs[0].fileName, mp3);
    EXPECT_EQ(rs[0].packName, editor().packChoice().currentPackInfo()->packName);
    EXPECT_NEAR(rs[0].clipLength, TrackList::I->transport.myDirector->duration(), 1e-9);
    EXPECT_EQ(audioFiles(), std::vector<std::string>{mp3});  // the WAV is gone, no temporary file left
    EXPECT_TRUE(shown("ShareNowProposalDialog"));

    // One progress value per track (15 rows), then 97 and 100.
    ASSERT_EQ(progress.size(), 17u);
    for (int i = 0; i < 15; ++i) EXPECT_NEAR(progress[i], 100.0f * i / 15, 1e-4) << i;
    EXPECT_FLOAT_EQ(progress[15], 97);
    EXPECT_FLOAT_EQ(progress[16], 100);

    // The MP3 plays back the offline mix, gapless: exactly the timeline's length.
    const auto decoded = AudioDecoder::decodeFile(dataFile(mp3));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->sampleRate, 44100);
    EXPECT_EQ(decoded->channels, 2);
    const int64_t total = OfflineMixer::totalSamplesOf(TrackList::I->transport.myDirector->duration());
    EXPECT_EQ(decoded->frames(), total);
    EXPECT_GT(snrDb(decoded->samples, offlineMix().exportSamples()), 20.0) << "the MP3 is not the mix";
}

TEST_F(ExportTest, NamesOfTheFlow) {
    placeTiles();
    // Characters a file name cannot hold become "_"; the file still takes the proposal.
    exportNamed("AC/DC\\beat");
    ASSERT_TRUE(waitForTheExport());
    closePopup("ShareNowProposalDialog/LaterButton");
    // A second export proposes the next number; an empty name is accepted and stored empty.
    exportNamed("");
    EXPECT_EQ(exporter().lastProposalName, title() + " 2");
    ASSERT_TRUE(waitForTheExport());
    auto rs = records();  // newest first
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[1].displayName, "AC_DC\\beat");
    EXPECT_EQ(rs[1].fileName, "Vesmira " + title() + " 1.mp3");
    EXPECT_EQ(rs[0].displayName, "");
    EXPECT_EQ(rs[0].fileName, "Vesmira " + title() + " 2.mp3");
}

// An empty grid would make minutes of silence: both export commands refuse at once with the
// reason, and nothing is named, written or listed; with a loop laid down the export goes ahead.
TEST_F(ExportTest, AnEmptyGridIsRefusedWithNoFileAndNoRecord) {
    ASSERT_EQ(tilesOnGrid(), 0);
    auto* failed = vz::UI::getDialog<ExportFailedDialog>();
    ASSERT_NE(failed, nullptr);
    for (int way = 0; way < 2; ++way) {
        settle();
        if (way == 0)
            tap("ExportButton");
        else
            exporter().exportWithChoice();
        app->frames(2);
        EXPECT_FALSE(shown("TrackNameInputDialog")) << way;
        EXPECT_FALSE(shown("ExportSettingsDialog")) << way;
        ASSERT_TRUE(shown("ExportFailedDialog")) << way;
        EXPECT_EQ(failed->message(), "Put a loop on the grid first");
        EXPECT_EQ(failed->titleLabel->text, "Nothing to export");
        closePopup("ExportFailedDialog/OkButton");
    }
    // A grid emptied while the name dialog is up: refused at the confirm.
    dragToCell("PatternsTV/Cell 0", 0, 12);
    ASSERT_EQ(tilesOnGrid(), 1);
    settle();
    tap("ExportButton");
    ASSERT_TRUE(shown("TrackNameInputDialog"));
    ASSERT_TRUE(editor().cp->clearTrackList(true));
    tap("TrackNameInputDialog/ConfirmButton");
    ASSERT_TRUE(waitForTheExport());
    app->frames(10);
    EXPECT_TRUE(shown("ExportFailedDialog"));
    EXPECT_FALSE(shown("ShareNowProposalDialog"));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(audioFiles().empty());
    EXPECT_TRUE(exporter().lastExportFileName.empty());
    closePopup("ExportFailedDialog/OkButton");

    dragToCell("PatternsTV/Cell 0", 0, 12);
    exportNamed(std::nullopt);
    ASSERT_TRUE(waitForTheExport());
    EXPECT_TRUE(shown("ShareNowProposalDialog"));
    EXPECT_EQ(records().size(), 1u);
}

// The ready dialog names the track as typed with its file's name under it; "Share now" opens My
// tracks on the new track and shares its file.
TEST_F(ExportTest, ShareNowLeadsToTheHighlightedTrackWhichTheNameDialogRenames) {
    placeTiles();
    exportNamed("Draft");
    ASSERT_TRUE(waitForTheExport());
    settle();
    auto* ready = PopupManager::get("ShareNowProposalDialog")->node().getComponent<ShareNowProposalDialog>();
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->displayNameText->text, "Draft");
    EXPECT_EQ(ready->fileNameText->text, "Vesmira " + title() + " 1.mp3");
    const size_t sharedBefore = Share::sharedFiles().size();
    closePopup("ShareNowProposalDialog/ShareButton");
    app->frames(20);
    ASSERT_TRUE(visible("MyTracksView"));
    const auto rs = records();
    ASSERT_EQ(rs.size(), 1u);
    ASSERT_EQ(Share::sharedFiles().size(), sharedBefore + 1);
    EXPECT_EQ(fs::path(Share::sharedFiles().back()), fs::path(dataFile(rs[0].fileName)));
    const std::string row = "MyTrack " + std::to_string(rs[0].ID);
    auto* w =
        wdgt::MyTracksView::I->myTrackWidgets.empty() ? nullptr : wdgt::MyTracksView::I->myTrackWidgets[0];
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->exportition().ID, rs[0].ID);
    EXPECT_TRUE(w->accent->_sequence.isActive());

    tap(row + "/MoreButton");
    closePopup("TrackPopupDialog/Card/RenameButton");
    ASSERT_TRUE(shown("TrackNameInputDialog"));
    auto* d = vz::UI::getDialog<TrackNameInputDialog>();
    EXPECT_EQ(d->inputFieldFileName->text(), "Draft");
    EXPECT_FALSE(d->qualityButton->node().activeSelf());  // renaming has no quality to choose
    EXPECT_EQ(d->confirmText->text, "Save");
    d->inputFieldFileName->setText("Final");
    closePopup("TrackNameInputDialog/ConfirmButton");
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].displayName, "Final");
    EXPECT_EQ(records()[0].fileName, rs[0].fileName);  // the file keeps its name
    EXPECT_EQ(w->trackNameLabel->text, "Final");
    EXPECT_EQ(audioFiles(), std::vector<std::string>{rs[0].fileName});
}

TEST_F(ExportTest, AnExistingFileIsNeverOverwrittenTheNextFreeNumberIsProposed) {
    placeTiles();
    // Another pack of the same title exported its first track already.
    const std::string taken = dataFile("Vesmira " + title() + " 1.mp3");
    std::ofstream(taken) << "someone else's track";
    exportNamed(std::nullopt);
    EXPECT_EQ(exporter().lastProposalName, title() + " 2");
    ASSERT_TRUE(waitForTheExport());
    std::ifstream in(taken);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "someone else's track");
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].fileName, "Vesmira " + title() + " 2.mp3");
}

TEST_F(ExportTest, APackTitleCannotNameAPathOutsideTheDataDirectory) {
    placeTiles();
    editor().packChoice().currentPackInfo()->title = "../../evil";
    exportNamed(std::nullopt);
    EXPECT_EQ(exporter().lastProposalName, ".._.._evil 1");
    ASSERT_TRUE(waitForTheExport());
    EXPECT_TRUE(fs::exists(dataFile("Vesmira .._.._evil 1.mp3")));
}

TEST_F(ExportTest, AFullDiskLeavesNoFileNoRecordAndTellsTheUser) {
    placeTiles();
    {
        FileSizeLimit limit(64 * 1024);  // the WAV of the mix is larger
        exportNamed("Full");
        ASSERT_TRUE(waitForTheExport());
    }
    EXPECT_EQ(exporter().state(), State::Failed);
    EXPECT_TRUE(exporter().lastExportFileName.empty());
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(audioFiles().empty());
    for (auto& e : fs::directory_iterator(exporter().exportsPath))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
    EXPECT_FALSE(BusyLocker::isBusy());
    ASSERT_TRUE(shown("ExportFailedDialog"));
    // The cause, a line wide: the full message with the file's path is in the log.
    EXPECT_EQ(
        vz::UI::getDialog<ExportFailedDialog>()->message(),
        std::string(orlenti::Vesmira::comp::TrackList::ExportFlow::EXPORT_FAILED_TEXT) + "File too large.");
    EXPECT_FALSE(DBSingleton::db().inTransaction());
    // The next export works.
    closePopup("ExportFailedDialog/OkButton");
    exportNamed("Again");
    ASSERT_TRUE(waitForTheExport());
    EXPECT_EQ(records().size(), 1u);
}

// The database refuses the record at its creation or at its update: the user is told, and no
// file stays without its record (it would never be listed).
TEST_F(ExportTest, ARecordThatCannotBeStoredIsToldAndLeavesNoFile) {
    placeTiles();
    for (const char* when : {"INSERT", "UPDATE"}) {
        SCOPED_TRACE(when);
        ASSERT_EQ(DBSingleton::db().execute(std::string("CREATE TRIGGER refuse BEFORE ") + when +
                                            " ON Exportition BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                  0);
        exportNamed("Kept?");
        ASSERT_TRUE(waitForTheExport());
        EXPECT_EQ(exporter().state(), State::Failed);
        EXPECT_TRUE(exporter().lastExportFileName.empty());
        EXPECT_TRUE(shown("ExportFailedDialog"));
        EXPECT_FALSE(shown("ShareNowProposalDialog"));
        EXPECT_EQ(vz::UI::getDialog<ExportFailedDialog>()->message(),
                  orlenti::Vesmira::comp::TrackList::ExportFlow::RECORD_FAILED_TEXT);
        EXPECT_FALSE(DBSingleton::db().inTransaction());
        ASSERT_EQ(DBSingleton::db().execute("DROP TRIGGER refuse;"), 0);
        EXPECT_TRUE(records().empty());
        EXPECT_TRUE(audioFiles().empty());
        closePopup("ExportFailedDialog/OkButton");
    }
}

// A crash mid-export leaves a partial file under its temporary name; the next start removes it
// and keeps everything else.
TEST_F(ExportTest, LeftoverTemporaryFilesAreRemovedAtStartUp) {
    const fs::path data = tmp->path / "data";
    app.reset();
    std::ofstream(data / ".Vesmira Beat 3.mp3.part") << "half an mp3";
    std::ofstream(data / ".Vesmira Beat 3.wav.part") << "half a wav";
    std::ofstream(data / "Vesmira Beat 2.mp3") << "a finished track";
    // A set of stems being built, and a finished one.
    fs::create_directories(data / ".Vesmira Beat 3 stems.part");
    std::ofstream(data / ".Vesmira Beat 3 stems.part" / "01 Drums.mp3") << "a stem";
    fs::create_directories(data / "Vesmira Beat 2 stems");
    std::ofstream(data / "Vesmira Beat 2 stems" / "01 Drums.mp3") << "a stem";
    app = std::make_unique<test::AppHarness>(data.string(), server.url("remote/"),
                                             (tmp->path / "catalogue").string());
    ASSERT_TRUE(app->launched);
    ASSERT_TRUE(app->until([] { return TrackListExporterMB::I != nullptr; }));
    app->frames(2);
    EXPECT_FALSE(fs::exists(data / ".Vesmira Beat 3.mp3.part"));
    EXPECT_FALSE(fs::exists(data / ".Vesmira Beat 3.wav.part"));
    EXPECT_TRUE(fs::exists(data / "Vesmira Beat 2.mp3"));
    EXPECT_FALSE(fs::exists(data / ".Vesmira Beat 3 stems.part"));
    EXPECT_TRUE(fs::exists(data / "Vesmira Beat 2 stems" / "01 Drums.mp3"));
}

// While the MP3 is encoded its WAV sits in the data folder under a temporary name, so a crash
// then leaves nothing the next start keeps (a 3-minute song's WAV is 30 MB). Both export paths.
TEST_F(ExportTest, TheIntermediateWavHasATemporaryNameThatTheNextStartRemoves) {
    placeTiles();
    for (const bool high : {false, true}) {
        SCOPED_TRACE(high ? "high quality" : "default");
        bool finished = false;
        std::vector<std::string> wavs;
        auto run = [&]() -> Routine {
            if (high)
                co_await exporter().highQualityExport(*TrackList::I, "Hq");
            else
                co_await exporter().defaultExport(*TrackList::I, "Df");
            finished = true;
        };
        exporter().startRoutine(run());
        if (high) {
            // Recorded, then encoded within one frame: the recording's final name is the WAV's.
            ASSERT_NE(exporter().outputRecorder, nullptr);
            ASSERT_TRUE(
                app->until([&] { return finished || exporter().outputRecorder->IsRecording(); }, 3000));
            wavs.push_back(fs::path(exporter().outputRecorder->fileName).filename().string());
        } else {
            ASSERT_TRUE(app->until([&] { return finished || exporter().state() == State::Encoding; }, 3000));
            for (auto& e : fs::directory_iterator(exporter().exportsPath)) {
                const std::string n = e.path().filename().string();
                if (n.find(".wav") != std::string::npos) wavs.push_back(n);
            }
        }
        ASSERT_FALSE(finished);
        ASSERT_EQ(wavs.size(), 1u);
        EXPECT_TRUE(TempFile::isTemporaryName(wavs[0])) << wavs[0];
        ASSERT_TRUE(app->until([&] { return finished; }, 3000));
        EXPECT_EQ(exporter().state(), State::Done);
        EXPECT_FALSE(fs::exists(exporter().getAbsName(wavs[0])));
    }
}

TEST_F(ExportTest, AnEarlierExportsNameNeverPassesForAFailedOne) {
    placeTiles();
    exportNamed("First");
    ASSERT_TRUE(waitForTheExport());
    ASSERT_FALSE(exporter().lastExportFileName.empty());
    closePopup("ShareNowProposalDialog/LaterButton");
    {
        FileSizeLimit limit(64 * 1024);
        exportNamed("Second");
        ASSERT_TRUE(waitForTheExport());
    }
    EXPECT_TRUE(exporter().lastExportFileName.empty());
    EXPECT_TRUE(shown("ExportFailedDialog"));
    EXPECT_FALSE(shown("ShareNowProposalDialog"));
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].displayName, "First");
    EXPECT_EQ(audioFiles(), std::vector<std::string>{records()[0].fileName});
}

// The high-quality path: chosen from the name dialog's quality button.
class HighQualityExportTest : public ExportTest {
protected:
    void chooseHighQuality(const std::string& name) {
        tap("ExportButton");
        // The name typed so far goes along to the quality choice.
        vz::UI::getDialog<TrackNameInputDialog>()->inputFieldFileName->setText(name);
        tap("TrackNameInputDialog/QualityButton");
        ASSERT_TRUE(shown("ExportSettingsDialog"));
        auto* d = vz::UI::getDialog<ExportSettingsDialog>();
        EXPECT_TRUE(d->defaultQualityToggle->isOn());
        EXPECT_EQ(d->inputFieldFileName->text(), name);
        tap("ExportSettingsDialog/HighQualityToggle");
        EXPECT_TRUE(d->highQualityToggle->isOn());
        EXPECT_FALSE(d->defaultQualityToggle->isOn());
        tap("ExportSettingsDialog/ConfirmButton");
    }
};

TEST_F(HighQualityExportTest, WithLoopingOnTheSongPlaysOnceAndTheLoopSettingComesBack) {
    placeTiles();
    tap("LoopButton");
    ASSERT_TRUE(TrackList::I->transport.loopButton->state);
    chooseHighQuality("Live");
    EXPECT_TRUE(shown("ExportProgressDialog"));
    ASSERT_TRUE(waitForTheExport(6000));
    EXPECT_EQ(exporter().state(), State::Done);
    EXPECT_FALSE(shown("ExportProgressDialog"));
    EXPECT_TRUE(TrackList::I->transport.loopButton->state);
    EXPECT_EQ(TrackList::I->transport.myDirector->wrapMode(), Director::WrapMode::Loop);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].displayName, "Live");
    const auto decoded = AudioDecoder::decodeFile(dataFile(records()[0].fileName));
    ASSERT_TRUE(decoded.has_value());
    // The recording spans the song once, and the song starts where the mix starts: the timeline
    // was built before the recording began (up to a block of the engine later, and the 0.1 s
    // poll of its end).
    const double song = TrackList::I->transport.myDirector->duration();
    EXPECT_GE(decoded->lengthSeconds(), song - 0.05);
    EXPECT_LT(decoded->lengthSeconds(), song + 0.25);
    const double late = (double(onsetFrame(decoded->samples, 32768.0f)) -
                         double(onsetFrame(offlineMix().exportSamples(), 1.0f))) /
                        44100.0;
    EXPECT_GE(late, -0.001);
    EXPECT_LT(late, 0.1) << "silence recorded in front of the song";
    EXPECT_EQ(audioFiles().size(), 1u);
}

TEST_F(HighQualityExportTest, CancellingLeavesNoFileAndTheTableUnchanged) {
    placeTiles();
    chooseHighQuality("Never");
    ASSERT_TRUE(shown("ExportProgressDialog"));
    // The timeline's build runs behind the busy view; the recording starts after it.
    ASSERT_TRUE(app->until([] { return App::I->oar->IsRecording(); }));
    settle();
    tap("ExportProgressDialog/CancelButton");
    EXPECT_FALSE(shown("ExportProgressDialog"));  // hidden at once
    ASSERT_TRUE(waitForTheExport());
    EXPECT_EQ(exporter().state(), State::Cancelled);
    EXPECT_FALSE(App::I->oar->IsRecording());
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(audioFiles().empty());
    EXPECT_FALSE(shown("ExportFailedDialog"));
    EXPECT_FALSE(TrackList::I->transport.isPlaying());
    EXPECT_FALSE(DBSingleton::db().inTransaction());
}

// Going to the background pauses the song: the part recorded is not passed off as the track.
TEST_F(HighQualityExportTest, GoingToTheBackgroundMidSongMakesNoTrackAndTellsTheUser) {
    placeTiles();
    chooseHighQuality("Half");
    app->frames(60);
    ASSERT_TRUE(App::I->oar->IsRecording());
    Engine::instance().sendToBackground();
    app->frames(1);
    Engine::instance().returnFromBackground();
    ASSERT_TRUE(waitForTheExport());
    EXPECT_EQ(exporter().state(), State::Failed);
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(audioFiles().empty());
    ASSERT_TRUE(shown("ExportFailedDialog"));
    EXPECT_EQ(vz::UI::getDialog<ExportFailedDialog>()->message(),
              std::string(orlenti::Vesmira::comp::TrackList::ExportFlow::EXPORT_FAILED_TEXT) +
                  "The recording was interrupted.");
}

TEST_F(ExportTest, TheDumpTellsTheExportsStateAndFile) {
    placeTiles();
    exportNamed(std::nullopt);
    app->frames(1);
    // Running: which step depends on the machine's speed.
    const std::string mid = scenes::SessionDump::build()["export"]["state"].get<std::string>();
    EXPECT_TRUE(mid == "mixing" || mid == "writing" || mid == "encoding") << mid;
    ASSERT_TRUE(waitForTheExport());
    auto j = scenes::SessionDump::build()["export"];
    EXPECT_EQ(j["state"], "done");
    EXPECT_FLOAT_EQ(j["progress"].get<float>(), 1.0f);
    EXPECT_EQ(j["lastExportFileName"], "Vesmira " + title() + " 1.mp3");
}

}  // namespace
