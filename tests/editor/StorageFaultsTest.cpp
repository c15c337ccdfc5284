// What the user gets when the database refuses an edit, when a composition cannot be restored,
// and when a drag is cut short: the real grid over a real database file, never a tile that is
// not stored and never a stored cell the grid does not show.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "EditorFixture.h"
#include "appcore/AppSignals.h"
#include "editor/screen/ClearTrackListConfirmationPopupMB.h"
#include "editor/tiles/PatternPopup.h"
#include "persistence/StorageNotice.h"
#include "platform/services/Engine.h"
#include "platform/ui/Button.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;

struct StorageFaults : EditorFixture {
    int notices = 0;
    std::string lastTitle;
    vz::platform::Connection noticeListener;
    // A second connection to the same file, as another process would hold it.
    vz::orm::SQLiteConnection other;

    void SetUp() override {
        EditorFixture::SetUp();
        noticeListener =
            Signals::get<vz::StorageNotice>().connect([this](const std::string& t, const std::string&) {
                ++notices;
                lastTitle = t;
            });
    }
    void TearDown() override {
        other.close();
        EditorFixture::TearDown();
    }

    // Every registered tile has its cell with the same pattern, every cell of the composition
    // has its tile, and no tile lies around unregistered.
    void expectGridAsStored(const std::string& when) {
        int tiles = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x) {
                Tile* t = grid->presenterAt({x, y, 0});
                if (!t) continue;
                ++tiles;
                EXPECT_EQ(
                    count("SELECT COUNT(1) FROM Cell WHERE trackID = ? AND colNumber = ? AND patternID = ?",
                          {cp->tracks[y].ID, x, t->patternID()}),
                    1)
                    << when << ": tile at " << x << "," << y << " is not stored";
            }
        EXPECT_EQ(cellsOfComposition(), tiles) << when;
        EXPECT_EQ(liveTiles(), static_cast<size_t>(tiles)) << when << ": a tile not in the grid";
    }
    Vec2 buttonCentre(Button* b) { return RenderSystem::canvasToScreen(b->node().worldRect().center()); }

    // Picks up the placed tile at (col, row) with finger f and carries it to `to`.
    void pickUp(int f, int col, int row, Vec2 to) {
        const Vec2 from = screenOfCell(col, row);
        hold(f, from);
        glide(f, from, to, 6);
    }
    void removeThroughPopup(int col, int row) {
        tap(0, screenOfCell(col, row));
        frame(20);
        ASSERT_NE(s.patternPopup->presenter(), nullptr);
        grid->tilePopup.removePattern();
        frame(20);
    }
    void clearAll() {
        grid->tilePopup.confirmClearTrackList();
        frame(20);
        tap(0, buttonCentre(s.clearPopup->confirmButton));
        frame(20);
    }
    // A recording file in the data folder and its tile at (col, row).
    Tile* voiceTile(const std::string& name, int col, int row) {
        std::ofstream(dir.file(name)) << "RIFF";
        auto* t = dynamic_cast<Tile*>(cp->createNewVoicePresenterAtPos({col, row, 0}, name));
        frame(5);
        return t;
    }
};

// How the database refuses: the data folder read-only (the connection may only read), or
// another process holding the write lock past the busy timeout.
struct Refusal {
    const char* name;
    std::function<void(StorageFaults&)> begin, end;
};

const Refusal kRefusals[] = {
    {"read-only", [](StorageFaults& f) { f.dbs->dbManager.execute("PRAGMA query_only = ON;"); },
     [](StorageFaults& f) { f.dbs->dbManager.execute("PRAGMA query_only = OFF;"); }},
    {"locked by another process",
     [](StorageFaults& f) {
         f.dbs->dbManager.setBusyTimeout(30);
         ASSERT_TRUE(f.other.open(f.dbs->databasePath()));
         ASSERT_TRUE(f.other.beginTransaction());
         ASSERT_GE(f.other.execute("INSERT INTO Composition (name, packName) VALUES ('lock', 'none');"), 0);
     },
     [](StorageFaults& f) {
         f.other.rollback();
         f.dbs->dbManager.setBusyTimeout(vz::orm::SQLiteConnection::DEFAULT_BUSY_TIMEOUT_MS);
     }},
};

TEST_F(StorageFaults, ARefusedEditLeavesTheGridAsStoredAndTellsTheUser) {
    struct Edit {
        const char* name;
        std::function<void(StorageFaults&)> run;
        int tilesAfter;  // what the grid keeps: the two stored tiles, never the refused change
    } edits[] = {
        {"palette drop",
         [](StorageFaults& f) {
             f.look(8, 6);
             const Vec2 start = f.screenOfCell(8, 3);
             f.dragFromPalette(0, "pk_one", start);
             const Vec2 to = f.fingerForPaletteTile("pk_one", 8, 6);
             f.glide(0, start, to, 6);
             f.up(0, to);
             f.frame(2);
         },
         2},
        {"move",
         [](StorageFaults& f) {
             f.look(4, 6);
             const Vec2 to = f.screenOfCell(5, 6);
             f.pickUp(0, 2, 6, to);
             f.up(0, to);
             f.frame(2);
         },
         2},
        {"removal", [](StorageFaults& f) { f.removeThroughPopup(2, 6); }, 2},
        {"clear all", [](StorageFaults& f) { f.clearAll(); }, 2},
    };
    for (const Refusal& r : kRefusals)
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(r.name) + ", " + e.name);
            cp->clearTrackList(true);
            frame();
            place("pk_one", 2, 6);
            place("pk_two", 10, 6);
            notices = 0;
            int drops = 0;
            const auto dropId = Signals::get<vz::DropPattern>().connect([&drops] { ++drops; });
            r.begin(*this);
            e.run(*this);
            r.end(*this);
            frame(2);
            EXPECT_EQ(drops, 0) << "a drop that was not stored was announced";
            EXPECT_GE(notices, 1);
            EXPECT_EQ(lastTitle, vz::StorageNotice::NOT_SAVED_TITLE);
            EXPECT_EQ(liveTiles(), static_cast<size_t>(e.tilesAfter));
            expectGridAsStored("after the refusal");
            // Once the database takes writes again, edits are stored as usual.
            place("pk_three", 20, 7);
            EXPECT_EQ(cellsAt(20, 7), 1);
            expectGridAsStored("after a later drop");
        }
}

TEST_F(StorageFaults, AnEditWaitsOutAShortLockOfAnotherProcess) {
    ASSERT_TRUE(other.open(dbs->databasePath()));
    ASSERT_TRUE(other.beginTransaction());
    ASSERT_GE(other.execute("INSERT INTO Composition (name, packName) VALUES ('lock', 'none');"), 0);
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.rollback();
    });
    place("pk_one", 3, 4);
    release.join();
    EXPECT_EQ(cellsAt(3, 4), 1);
    EXPECT_EQ(notices, 0);
    expectGridAsStored("after the lock");
}

TEST_F(StorageFaults, AFailedRestoreLeavesNoCompositionAndNeverTouchesTheOtherPack) {
    place("pk_one", 1, 1);
    place("pk_two", 5, 3);
    vz::so::PackInfo second;
    second.packName = "pk2";
    second.groupNames = pack.groupNames;
    second.patternsCountInGroup = pack.patternsCountInGroup;
    framesToFinish(dbs->prepareDBForPackRoutine(second));
    // Switching packs while the second pack's composition cannot be created.
    cp->clearTrackList(false);
    s.editor->packChoice().storeCurrentPackInfo(&second);
    dbs->dbManager.execute("PRAGMA query_only = ON;");
    cp->prepareORM();
    for (int i = 0; i < 60 && cp->isRestoring(); ++i) frame();
    dbs->dbManager.execute("PRAGMA query_only = OFF;");
    EXPECT_FALSE(cp->hasComposition());
    EXPECT_TRUE(cp->tracks.empty());
    EXPECT_EQ(lastTitle, vz::StorageNotice::NOT_OPENED_TITLE);
    EXPECT_FALSE(vz::BusyLocker::isBusy());
    // Edits are refused with a message; clear-all leaves the first pack's cells alone.
    notices = 0;
    Tile* t = grid->presenterTemplate.instantiate({0, 0, 0}, &grid->node());
    t->setAudioPattern(pattern("pk_one", 0));
    grid->dragging.dropPatternLogic(t, Vec3i{2, 2, 0}, true);
    frame();
    EXPECT_EQ(grid->presenterAt({2, 2, 0}), nullptr);
    EXPECT_EQ(liveTiles(), 0u);
    clearAll();
    EXPECT_GE(notices, 2);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Cell"), 2);
    // The first pack comes back whole.
    cp->clearTrackList(false);
    s.editor->packChoice().storeCurrentPackInfo(&pack);
    cp->prepareORM();
    for (int i = 0; i < 60 && cp->isRestoring(); ++i) frame();
    EXPECT_TRUE(cp->hasComposition());
    EXPECT_NE(grid->presenterAt({1, 1, 0}), nullptr);
    EXPECT_NE(grid->presenterAt({5, 3, 0}), nullptr);
    expectGridAsStored("first pack again");
}

TEST_F(StorageFaults, TheScreenStaysBusyUntilTheLastRowIsRestored) {
    for (int r = 0; r < 15; ++r) place(r % 2 ? "pk_two" : "pk_one", 3 * r, r);
    voiceTile("100_microphone.wav", 60, 14);
    voiceTile("101_microphone.wav", 70, 14);
    cp->clearTrackList(false);
    frame();
    cp->prepareORM();
    // The recordings load on a worker thread: bounded by the wall clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int frames = 0;
    for (; cp->isRestoring() && std::chrono::steady_clock::now() < end; ++frames) {
        EXPECT_TRUE(vz::BusyLocker::isBusy()) << "frame " << frames;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(cp->isRestoring());
    EXPECT_GT(frames, 15);
    frame();
    EXPECT_FALSE(vz::BusyLocker::isBusy());
    EXPECT_EQ(liveTiles(), 17u);
    expectGridAsStored("restored");
}

TEST_F(StorageFaults, ARecordingTheDatabaseRefusesGetsNoTileAndTheUserIsTold) {
    place("pk_one", 2, 14);
    dbs->dbManager.execute("PRAGMA query_only = ON;");
    EXPECT_FALSE(grid->voiceRow.createCurrentVoiceRecordPresenterAtCol(6, "300_microphone.wav"));
    dbs->dbManager.execute("PRAGMA query_only = OFF;");
    EXPECT_EQ(lastTitle, vz::StorageNotice::NOT_SAVED_TITLE);
    EXPECT_EQ(grid->presenterAt({6, 14, 0}), nullptr);
    expectGridAsStored("refused recording");
}

TEST_F(StorageFaults, AVoiceTileLosesItsRowBeforeItsFileAndOnlyARecordingIsEverDeleted) {
    Tile* v = voiceTile("200_microphone.wav", 4, 14);
    ASSERT_NE(v, nullptr);
    const fs::path wav = dir.file("200_microphone.wav");
    // The row cannot go: the file stays with it.
    dbs->dbManager.execute("PRAGMA query_only = ON;");
    removeThroughPopup(4, 14);
    dbs->dbManager.execute("PRAGMA query_only = OFF;");
    EXPECT_TRUE(fs::exists(wav));
    EXPECT_EQ(grid->presenterAt({4, 14, 0}), v);
    expectGridAsStored("refused removal");
    removeThroughPopup(4, 14);
    // Removed, the take may still come back with an undo: its row and file stay.
    EXPECT_TRUE(fs::exists(wav));
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE groupName = '200_microphone.wav'"), 1);
    expectGridAsStored("removed");
    // Nothing can bring it back once its steps are undone and a new edit clears them: the row goes,
    // then the file.
    ASSERT_TRUE(cp->undo());
    ASSERT_TRUE(cp->undo());
    place("pk_one", 30, 2);
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE groupName = '200_microphone.wav'"), 0);
    expectGridAsStored("forgotten");
    // A stored name that is another file of the data folder (here the database's own) is never deleted.
    const std::string dbName = fs::path(dbs->databasePath()).filename().string();
    ASSERT_NE(cp->createNewVoicePresenterAtPos({8, 14, 0}, dbName), nullptr);
    frame(5);
    removeThroughPopup(8, 14);
    EXPECT_TRUE(fs::exists(dbs->databasePath()));
    EXPECT_EQ(grid->presenterAt({8, 14, 0}), nullptr);
    expectGridAsStored("odd name removed");
}

TEST_F(StorageFaults, ADragCutShortByThePackTheViewOrThePauseGoesBackAndIsStored) {
    struct Cut {
        const char* name;
        std::function<void(StorageFaults&)> run;
    } cuts[] = {
        {"app paused", [](StorageFaults&) { Signals::get<AppSentToBackground>().dispatch(); }},
        {"view switched", [](StorageFaults& f) { f.s.editor->tabs().showPackSelectorView(); }},
        {"grid disabled",
         [](StorageFaults& f) {
             f.grid->node().setActive(false);
             f.frame();
             f.grid->node().setActive(true);
         }},
        {"pack changed", [](StorageFaults& f) { f.cp->clearTrackList(false); }},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        if (!cp->hasComposition() || liveTiles() == 0) {
            cp->prepareORM();
            for (int i = 0; i < 60 && cp->isRestoring(); ++i) frame();
        }
        cp->clearTrackList(true);
        frame();
        Tile* a = place("pk_two", 2, 6);
        look(4, 6);
        pickUp(0, 2, 6, screenOfCell(6, 6));
        ASSERT_EQ(cellsAt(2, 6), 1) << "picked up: still stored";
        c.run(*this);
        frame(2);
        up(0, screenOfCell(6, 6));
        frame(2);
        EXPECT_EQ(cellsAt(2, 6), 1);
        EXPECT_EQ(cellsOfComposition(), 1);
        if (liveTiles() > 0) {
            EXPECT_EQ(grid->presenterAt({2, 6, 0}), a);
            expectGridAsStored("after the cut");
        }
        // Reopened, the tile is where it came from.
        cp->clearTrackList(false);
        cp->prepareORM();
        for (int i = 0; i < 60 && cp->isRestoring(); ++i) frame();
        EXPECT_NE(grid->presenterAt({2, 6, 0}), nullptr);
        expectGridAsStored("reopened");
    }
}

TEST_F(StorageFaults, ATileHeldByOneFingerKeepsItsCellsFromAnotherAndGoesBackThere) {
    look(4, 6);
    Tile* a = place("pk_one", 4, 6);
    place("pk_one", 9, 6);
    // Finger 0 picks A up; finger 1 drops B from the palette onto A's old cell, which is still
    // stored as A's: refused, B is thrown away.
    pickUp(0, 4, 6, screenOfCell(9, 6));
    const Vec2 start = screenOfCell(4, 3);
    dragFromPalette(1, "pk_one", start);
    const Vec2 to = fingerForPaletteTile("pk_one", 4, 6);
    glide(1, start, to, 6);
    up(1, to);
    frame(2);
    EXPECT_EQ(grid->presenterAt({4, 6, 0}), nullptr);
    EXPECT_EQ(cellsAt(4, 6), 1);
    // A released over the taken cell 9 goes back to its own.
    up(0, screenOfCell(9, 6));
    frame(2);
    EXPECT_EQ(
        count("SELECT COUNT(1) FROM (SELECT trackID, colNumber FROM Cell GROUP BY 1, 2 HAVING COUNT(1) > 1)"),
        0);
    EXPECT_EQ(grid->presenterAt({4, 6, 0}), a);
    EXPECT_EQ(cellsOfComposition(), 2);
    expectGridAsStored("after the two fingers");

    // A full row: the held tile's cell stays its own, so it always finds its way back.
    cp->clearTrackList(true);
    frame();
    for (int x = 0; x < 149; ++x) place("pk_one", x, 2);
    look(4, 2);
    pickUp(0, 4, 2, screenOfCell(9, 2));
    dragFromPalette(1, "pk_one", screenOfCell(4, 5));
    const Vec2 over = fingerForPaletteTile("pk_one", 4, 2);
    glide(1, screenOfCell(4, 5), over, 6);
    up(1, over);
    frame(2);
    up(0, screenOfCell(9, 2));
    frame(2);
    EXPECT_NE(grid->presenterAt({4, 2, 0}), nullptr);
    EXPECT_EQ(cellsOfComposition(), 149);
    expectGridAsStored("full row");
}

TEST_F(StorageFaults, APaletteTileLetGoWhereTheGridIsHiddenIsThrownAway) {
    look(4, 6);
    float top = 0, bottom = 0;
    ASSERT_TRUE(grid->camera.gridWindowPx(top, bottom));
    const Vec2 start = screenOfCell(4, 6);
    for (float y : {bottom + 40.f, top - 20.f}) {
        SCOPED_TRACE(y);
        dragFromPalette(0, "pk_one", start);
        const Vec2 to{start.x, y};
        glide(0, start, to, 6);
        up(0, to);
        frame(2);
        EXPECT_EQ(cellsOfComposition(), 0);
        EXPECT_EQ(liveTiles(), 0u);
    }
}

}  // namespace
}  // namespace editortest
