// My tracks end to end: the real app headless, real exported-track records in its database and
// real MP3 files in its data folder, played through the app's audio engine.
#include <cmath>

#include "ScreensFixture.h"
#include "appcore/Constants.h"
#include "editor/transport/TimeIndicator.h"
#include "export/mytracks/MyTrackWidget.h"
#include "export/mytracks/MyTracksView.h"
#include "export/mytracks/TrackPopupDialog.h"
#include "packs/Accent.h"
#include "persistence/StorageNotice.h"
#include "platform/codec/LameEncoder.h"
#include "platform/core/Paths.h"
#include "platform/services/Share.h"
#include "platform/ui/ScrollRect.h"
#include "scenes/SessionDump.h"
#include "scenes/StorageNoticeDialog.h"

namespace vz::test {

namespace {

// `seconds` of a quiet tone as a real MP3 file.
void writeMp3(const fs::path& file, double seconds) {
    auto created = LameEncoder::create({});
    ASSERT_TRUE(created) << created.failure().describe();
    auto& enc = created.value();
    const int frames = static_cast<int>(seconds * 44100);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        pcm[2 * static_cast<size_t>(i)] = pcm[2 * static_cast<size_t>(i) + 1] =
            static_cast<int16_t>(6000 * std::sin(i * 2 * M_PI * 440 / 44100));
    std::vector<uint8_t> out;
    const auto encoded = enc->encode(pcm.data(), frames, out);
    ASSERT_TRUE(encoded) << encoded.failure().describe();
    const auto flushed = enc->flush(out);
    ASSERT_TRUE(flushed) << flushed.failure().describe();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// Tests put records straight into the database and open the tab afterwards, so the view has to
// pick them up by itself when it is shown.
class MyTracksTest : public ScreensTest {
protected:
    // A record with its own ID; the file is written unless `file` is false.
    std::string addTrack(int id, const std::string& name, double seconds = 1.0, bool file = true) {
        // The file name comes from the display name, so two tracks of one test need different
        // names or they would share a file.
        const std::string fileName = "Vesmira " + name + ".mp3";
        EXPECT_EQ(
            DBSingleton::db().execute("INSERT INTO Exportition(ID, compositionID, packName, displayName, "
                                      "fileName, clipLength) VALUES(?, 1, 'neon_trap', ?, ?, ?)",
                                      {id, name, fileName, seconds}),
            1);
        // Leaving the file out gives a record whose audio is missing, and also saves the encoding
        // time in long lists.
        if (file) writeMp3(fs::path(Paths::dataDir()) / fileName, seconds);
        return fileName;
    }
    static wdgt::MyTracksView& view() { return *wdgt::MyTracksView::I; }
    // IDs in the order of the view's rows, top first.
    std::vector<int> shownIDs() {
        std::vector<int> ids;
        for (auto* w : view().myTrackWidgets) ids.push_back(w->exportition().ID);
        return ids;
    }
    // Null when the list has no such row, so tests check it before use.
    wdgt::MyTrackWidget* row(int id) {
        for (auto* w : view().myTrackWidgets)
            if (w->exportition().ID == id) return w;
        return nullptr;
    }
    void showMyTracks() {
        tap("MyTracksTab");
        app->frames(20);
    }
    void showCatalogue() {
        tap("PackSelectorTab");
        app->frames(20);
    }
    // SQLite's running total of changed rows on this connection. Only the difference between two
    // readings means anything: 0 shows that nothing was written.
    static int changes() { return DBSingleton::db().queryRows("SELECT total_changes()")[0][0].asInt(); }
    static int records() {
        return DBSingleton::db().queryRows("SELECT COUNT(*) FROM Exportition")[0][0].asInt();
    }
};

TEST_F(MyTracksTest, NewestFirstThenLaterExportsOnTopWithOnlyTheFirstHighlighted) {
    addTrack(3, "Three");
    addTrack(7, "Seven");
    addTrack(12, "Twelve");
    showMyTracks();
    ASSERT_NE(wdgt::MyTracksView::I, nullptr);
    // Added as 3, 7, 12 and listed the other way round.
    EXPECT_EQ(shownIDs(), (std::vector<int>{12, 7, 3}));
    EXPECT_TRUE(visible("MyTracksView"));
    EXPECT_FALSE(view().emptyState->activeSelf());

    // The next two tracks arrive while the list is hidden, as after an export from the editor, and
    // must join the rows already built.
    showCatalogue();
    addTrack(13, "Thirteen");
    addTrack(14, "Fourteen");
    // Asks for the highlight in advance; the next showing plays it on the top row alone and uses
    // the request up.
    view().showAccent();
    showMyTracks();
    EXPECT_EQ(shownIDs(), (std::vector<int>{14, 13, 12, 7, 3}));
    ASSERT_NE(row(14), nullptr);
    EXPECT_TRUE(row(14)->accent->_sequence.isActive());
    EXPECT_FALSE(row(13)->accent->_sequence.isActive());
    EXPECT_FALSE(view().shouldShowAccent());
    // Reachable by name, and in the dump.
    EXPECT_NE(Node::findByPath("MyTrack 14/PlayButton"), nullptr);
    const auto dump = scenes::SessionDump::build()["mytracks"];
    ASSERT_EQ(dump.size(), 5u);
    EXPECT_EQ(dump[0]["ID"], 14);
    EXPECT_EQ(dump[0]["displayName"], "Fourteen");
    EXPECT_EQ(dump[0]["fileName"], "Vesmira Fourteen.mp3");
    EXPECT_EQ(dump[0]["playing"], false);
}

TEST_F(MyTracksTest, PlayTogglesAndSwitchesOneTrackAtATime) {
    addTrack(1, "One", 3.0);
    addTrack(2, "Two", 3.0);
    showMyTracks();
    auto* one = row(1);
    auto* two = row(2);
    ASSERT_TRUE(one && two);
    app->frames(3);
    EXPECT_EQ(two->timeIndicator->time(), 3.0);  // the length, once the row has its audio

    tap("MyTrack 2/PlayButton");
    // The track streams from a thread: its time moves once the first audio arrives, which a
    // count of frames cannot promise on a loaded machine.
    EXPECT_TRUE(app->until([&] { return two->timeIndicator->time() > 0.1; }, 600));
    EXPECT_EQ(view().playingRow(), two);
    EXPECT_TRUE(two->isPlayingState());
    EXPECT_GT(two->progressTargetImage->fillAmount, 0.02f);

    tap("MyTrack 1/PlayButton");  // switches
    app->frames(30);
    EXPECT_FALSE(two->isPlayingState());
    EXPECT_EQ(two->progressTargetImage->fillAmount, 0);
    EXPECT_EQ(view().playingRow(), one);
    EXPECT_TRUE(one->isPlayingState());
    EXPECT_EQ(scenes::SessionDump::build()["mytracks"][1]["playing"], true);

    tap("MyTrack 1/PlayButton");  // stops
    app->frames(3);
    EXPECT_EQ(view().playingRow(), nullptr);
    EXPECT_FALSE(one->isPlayingState());

    // Played to its end, the row resets by itself; hiding the view stops a track too.
    tap("MyTrack 2/PlayButton");
    ASSERT_TRUE(app->until([&] { return !two->isPlayingState(); }, 400));
    EXPECT_EQ(two->timeIndicator->time(), 3.0);
    tap("MyTrack 2/PlayButton");
    app->frames(5);
    EXPECT_TRUE(two->isPlayingState());
    showCatalogue();
    EXPECT_FALSE(two->isPlayingState());
}

TEST_F(MyTracksTest, AMissingFileIsListedSilentAndEndsAtOnce) {
    addTrack(5, "Gone", 2.0, false);
    showMyTracks();
    auto* gone = row(5);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->audioClip, nullptr);
    // The time shown comes from the audio, not from the record, which still says 2.0 seconds.
    EXPECT_EQ(gone->timeIndicator->time(), 0);
    // The tap is accepted, but with no audio the row must fall back to stopped within a few frames
    // and not stay the playing one.
    tap("MyTrack 5/PlayButton");
    app->frames(4);
    EXPECT_FALSE(gone->isPlayingState());
    EXPECT_EQ(view().playingRow(), nullptr);
}

TEST_F(MyTracksTest, RenameStoresOnlyAChangedNameAndTheFileKeepsItsName) {
    const std::string file = addTrack(4, "Old");
    showMyTracks();
    auto* w = row(4);
    ASSERT_NE(w, nullptr);
    const int before = changes();
    // The name is the same, so the total of changed rows must not move.
    view().rename(w, "Old");
    EXPECT_EQ(changes(), before);
    // SQL inside a name has to be stored as plain text: one row changes and the table is still
    // there to be queried.
    view().rename(w, "New name; DROP TABLE Exportition; --");
    EXPECT_EQ(changes(), before + 1);
    EXPECT_EQ(w->trackNameLabel->text, "New name; DROP TABLE Exportition; --");
    auto rows = DBSingleton::db().queryRows("SELECT displayName, fileName FROM Exportition WHERE ID = 4");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].asString(), "New name; DROP TABLE Exportition; --");
    EXPECT_EQ(rows[0][1].asString(), file);
    EXPECT_TRUE(fs::exists(fs::path(Paths::dataDir()) / file));
}

TEST_F(MyTracksTest, TheMenuDeletesFileAndRecordOnceConfirmedAndSharesTheFile) {
    const std::string keep = addTrack(8, "Keep");
    const std::string drop = addTrack(9, "Drop");
    showMyTracks();
    tap("MyTrack 8/MoreButton");
    app->frames(20);
    ASSERT_TRUE(PopupManager::get("TrackPopupDialog")->isVisible());
    tap("TrackPopupDialog/Card/ShareButton");
    app->frames(20);
    ASSERT_FALSE(Share::sharedFiles().empty());
    EXPECT_EQ(Share::sharedFiles().back(), (fs::path(Paths::dataDir()) / keep).string());

    // Delete asks first; Cancel keeps the file and the record.
    tap("MyTrack 9/MoreButton");
    app->frames(20);
    tap("TrackPopupDialog/Card/DeleteButton");
    app->frames(20);
    EXPECT_FALSE(PopupManager::get("TrackPopupDialog")->isVisible());
    ASSERT_TRUE(PopupManager::get("DeleteTrackConfirmDialog")->isVisible());
    tap("DeleteTrackConfirmDialog/Card/CancelButton");
    app->frames(20);
    EXPECT_FALSE(PopupManager::get("DeleteTrackConfirmDialog")->isVisible());
    EXPECT_EQ(shownIDs(), (std::vector<int>{9, 8}));
    EXPECT_TRUE(fs::exists(fs::path(Paths::dataDir()) / drop));
    EXPECT_EQ(records(), 2);

    tap("MyTrack 9/MoreButton");
    app->frames(20);
    tap("TrackPopupDialog/Card/DeleteButton");
    app->frames(20);
    tap("DeleteTrackConfirmDialog/Card/DeleteButton");
    app->frames(20);
    EXPECT_FALSE(PopupManager::get("DeleteTrackConfirmDialog")->isVisible());
    EXPECT_EQ(shownIDs(), (std::vector<int>{8}));
    EXPECT_FALSE(fs::exists(fs::path(Paths::dataDir()) / drop));
    EXPECT_EQ(records(), 1);
    EXPECT_TRUE(fs::exists(fs::path(Paths::dataDir()) / keep));
}

TEST_F(MyTracksTest, AStoredNameThatIsNotAPlainFileNameNeverReachesAnotherFile) {
    // A file beside the data folder that a crafted record names.
    const fs::path victim = fs::path(Paths::dataDir()).parent_path() / "victim.mp3";
    std::ofstream(victim) << "x";
    ASSERT_EQ(DBSingleton::db().execute(
                  "INSERT INTO Exportition(ID, compositionID, packName, displayName, fileName, "
                  "clipLength) VALUES(20, 1, 'p', 'Crafted', '../victim.mp3', 1)",
                  {}),
              1);
    showMyTracks();
    auto* w = row(20);
    ASSERT_NE(w, nullptr);
    // The file does exist at that path, so a null clip shows that the name was refused.
    EXPECT_EQ(w->audioClip, nullptr);
    view().remove(w);
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_EQ(records(), 0);  // the record itself goes
    fs::remove(victim);
}

// A stored name longer than any typed one (an older record, a damaged database) shows as long as
// a typed one can be, and the record keeps it as it was.
TEST_F(MyTracksTest, AStoredNameOfThousandsOfCharactersShowsShortened) {
    std::string name;
    while (name.size() < 2000) name += "Nacht ";
    addTrack(5, "Short");
    ASSERT_EQ(DBSingleton::db().execute("UPDATE Exportition SET displayName = ? WHERE ID = 5", {name}), 1);
    showMyTracks();
    auto* w = row(5);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->trackNameLabel, nullptr);
    const std::string shown = w->trackNameLabel->text;
    EXPECT_EQ(shown, name.substr(0, orlenti::Vesmira::Constants::TRACK_NAME_MAX_LENGTH) + "\xE2\x80\xA6");
    EXPECT_EQ(w->exportition().displayName, name);
    EXPECT_NE(Node::findByPath("MyTrack 5/PlayButton"), nullptr);
}

// A data folder that takes no writes: Rename and Delete say they failed, and the list, its file
// and its record stay as they were.
TEST_F(MyTracksTest, ARenameOrDeleteTheDatabaseRefusesIsToldAndChangesNothing) {
    const std::string file = addTrack(6, "Kept");
    showMyTracks();
    auto* w = row(6);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> titles;
    auto listening = Signals::get<StorageNotice>().connect(
        [&](const std::string& t, const std::string&) { titles.push_back(t); });
    DBSingleton::db().execute("PRAGMA query_only = ON;");
    view().rename(w, "Renamed");
    view().remove(w);
    DBSingleton::db().execute("PRAGMA query_only = OFF;");
    listening.reset();
    EXPECT_EQ(titles,
              (std::vector<std::string>{StorageNotice::NOT_RENAMED_TITLE, StorageNotice::NOT_DELETED_TITLE}));
    EXPECT_TRUE(app->until(
        [] {
            auto* p = PopupManager::get(scenes::StorageNoticeDialog::POPUP_NAME);
            return p && p->isVisible();
        },
        120));
    ASSERT_EQ(row(6), w);
    EXPECT_EQ(w->trackNameLabel->text, "Kept");
    EXPECT_EQ(w->exportition().displayName, "Kept");
    EXPECT_TRUE(fs::exists(fs::path(Paths::dataDir()) / file)) << "the file went without its record";
    EXPECT_EQ(records(), 1);
}

TEST_F(MyTracksTest, ALongListSwitchesOffTheRowsOutOfView) {
    // Only tracks 56 to 60 get real files. They are the newest, so they fill the top of the list;
    // the rest are records alone.
    for (int i = 1; i <= 60; ++i) addTrack(i, "T" + std::to_string(i), 1.0, i > 55);
    showMyTracks();
    ASSERT_EQ(view().myTrackWidgets.size(), 60u);
    auto active = [&] {
        int n = 0;
        for (auto* w : view().myTrackWidgets) n += w->node().activeSelf();
        return n;
    };
    const int onScreen = active();
    // Loose bounds, since the exact number of visible rows depends on the screen and row height.
    EXPECT_GT(onScreen, 3);
    EXPECT_LT(onScreen, 20);
    EXPECT_TRUE(view().myTrackWidgets.front()->node().activeSelf());
    EXPECT_FALSE(view().myTrackWidgets.back()->node().activeSelf());
    // Jumps straight to the bottom; the frames after it let the view switch its rows over.
    view().scrollRect->setScrollOffset({0, view().scrollRect->maxScrollOffset().y});
    app->frames(2);
    EXPECT_TRUE(view().myTrackWidgets.back()->node().activeSelf());
    EXPECT_FALSE(view().myTrackWidgets.front()->node().activeSelf());
    // The same number at both ends shows that rows left behind are switched off, not just new ones
    // switched on.
    EXPECT_EQ(active(), onScreen);
}

TEST_F(MyTracksTest, EmptyStateLeadsToTheCatalogueWhenNoPackIsOpen) {
    showMyTracks();
    EXPECT_TRUE(view().myTrackWidgets.empty());
    EXPECT_TRUE(view().emptyState->activeSelf());
    // No pack has been opened in this test, so the button has no editor to return to and leads to
    // the pack list.
    tap("OpenEditorButton");
    app->frames(20);
    EXPECT_TRUE(visible("PackSelector"));
    EXPECT_FALSE(visible("MyTracksView"));
}

}  // namespace
}  // namespace vz::test
