// Undo and redo of every kind of edit (tiles and the rows' mix) on the real grid over the real
// database: each edit undone gives back the stored composition it changed, redone gives the edit
// again, and both work the same after a restart and after the app was killed with SIGKILL between
// the edit and the undo.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "EditorFixture.h"
#include "persistence/EditJournal.h"
#include "persistence/TrackMix.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Paths.h"
#include "platform/ui/Button.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;
// The cells (col, row, pattern ID) and the rows' mix settings that are not the defaults (row,
// TrackMix code).
struct Stored {
    std::set<std::tuple<int, int, int>> cells;
    std::map<int, int> mix;
    bool operator==(const Stored&) const = default;
};
const int kDefaultMix = vz::orm::TrackMix{}.code();

struct Undo : EditorFixture {
    bool recording = false;

    void SetUp() override {
        EditorFixture::SetUp();
        hookRecorder();
    }
    void hookRecorder() {
        grid->voiceRow.isVoiceRecording = [this] { return recording; };
        grid->voiceRow.stopVoiceRecording = [this] { recording = false; };
    }

    // The cells of the pack's composition as the database holds them.
    Stored stored() {
        Stored out;
        for (const auto& r : dbs->dbManager.queryRows(
                 "SELECT c.colNumber, t.rowNumber, c.patternID FROM Cell c JOIN Track t ON t.ID = c.trackID "
                 "WHERE t.compositionID = ?",
                 {cp->composition.ID}))
            out.cells.insert({r[0].asInt(), r[1].asInt(), r[2].asInt()});
        if (auto mix = vz::orm::TrackMix::getAll(cp->composition.ID))
            for (const auto& m : *mix)
                if (m.code() != kDefaultMix) out.mix[m.rowNumber] = m.code();
        return out;
    }
    // What the grid shows and plays, in the same form.
    Stored shown() {
        Stored out;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x)
                if (Tile* t = grid->presenterAt({x, y, 0})) out.cells.insert({x, y, t->patternID()});
        std::array<tl::GridMix::Setting, 15> rows{};
        for (int r = 0; r < 15; ++r) {
            const auto st = grid->mix.setting(r);
            rows[static_cast<size_t>(r)] = st;
            const vz::orm::TrackMix m{0, 0, r, st.volume, st.mute ? 1 : 0, st.solo ? 1 : 0};
            if (m.code() != kDefaultMix) out.mix[r] = m.code();
        }
        // The gains the rows' outputs were given follow the settings.
        for (int r = 0; r < 15; ++r) {
            if (static_cast<size_t>(r) >= grid->transport.audioSources.size()) continue;
            const auto* source = grid->transport.audioSources[static_cast<size_t>(r)];
            if (source) {
                EXPECT_EQ(source->gain(), tl::GridMix::gainOf(rows, r)) << "row " << r;
            }
        }
        return out;
    }
    std::set<std::string> takesOnDisk() {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path))
            if (vz::comp::CompositionPersistor::isRecordingFileName(e.path().filename().string()))
                out.insert(e.path().filename().string());
        return out;
    }

    // A stopped and started app over the same data folder, the pack opened again.
    void restart() {
        Scene::clear();
        RoutineScheduler::main().clear();
        startDb();
        s = tl::GridSceneBuilder::build();
        RenderSystem::fitCanvas(1080, 1920);
        grid = s.trackList;
        cp = s.editor->cp;
        grid->dragging.patternsScroller = &scroller;
        grid->createPatternSO = [this](const std::string& group, int n) { return pattern(group, n); };
        s.editor->packChoice().storeCurrentPackInfo(&pack);
        for (int i = 0; i < 10 && !grid->startupDone(); ++i) frame();
        grid->playPosition.setPackBarLength(kBarMs);
        cp->prepareORM();
        // Voice tiles wait for their recordings, read in the background.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (cp->isRestoring() && std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        hookRecorder();
    }

    // A voice take recorded at `col` and saved to its file, as the recorder leaves it; the play
    // position runs to `untilCol` meanwhile (the voice row is replaced as it passes).
    Tile* take(const std::string& file, int col, int untilCol) {
        EXPECT_TRUE(grid->voiceRow.createCurrentVoiceRecordPresenterAtCol(col, file));
        Tile* t = grid->voiceRow.currentVoiceRecordPresenter();
        recording = true;
        const float b = kBarMs / 1000.f;
        for (float at = col * b; at < untilCol * b; at += 0.5f * b) {
            grid->playPosition.indicatorTimePos = at;
            frame();
        }
        recording = false;
        std::ofstream(dir.file(file)) << "RIFF";
        runUntilDone(RoutineScheduler::main().start(
            nullptr, grid->voiceRow.reinitCurrentVoiceRecordPresenterRoutine()));
        return t;
    }
    void removeThroughPopup(int col, int row) {
        look(col, row);
        tap(0, screenOfCell(col, row));
        frame(20);
        ASSERT_NE(s.patternPopup->presenter(), nullptr);
        grid->tilePopup.removePattern();
        frame(20);
    }
    void moveWithFinger(int col, int row, int toCol, int toRow) {
        look(col, row);
        const Vec2 from = screenOfCell(col, row), to = screenOfCell(toCol, toRow);
        hold(0, from);
        glide(0, from, to, 6);
        up(0, to);
        frame(2);
    }
    // A file name for a take no earlier one had (as the recorder makes them).
    std::string freshTake() { return std::to_string(++takes) + "_microphone.wav"; }
    int takes = 0;
    // The starting composition every edit of the table works on.
    void startingGrid() {
        place("pk_one", 2, 3);
        place("pk_two", 10, 3, 1);
        place("pk_one", 30, 14);  // in the voice row
        take(freshTake(), 40, 40);
        grid->mix.set(5, {0.8f, false, false});
        frame(2);
    }
    void setMix(int row, tl::GridMix::Setting st) {
        grid->mix.set(row, st);
        frame();
    }

    bool undo() { return cp->undo().has_value(); }
    bool redo() { return cp->redo().has_value(); }
};

struct EditKind {
    const char* name;
    std::function<void(Undo&)> run;
};

const EditKind kEdits[] = {
    {"palette drop",
     [](Undo& f) {
         f.look(20, 5);
         float top = 0, bottom = 0;
         f.grid->camera.gridWindowPx(top, bottom);
         const Vec2 start{f.screenOfCell(20, 5).x, bottom + 40};
         f.dragFromPalette(0, "pk_three", start);
         const Vec2 to = f.fingerForPaletteTile("pk_three", 20, 5);
         f.glide(0, start, to, 6);
         f.up(0, to);
         f.frame(2);
     }},
    {"move", [](Undo& f) { f.moveWithFinger(2, 3, 6, 7); }},
    {"remove", [](Undo& f) { f.removeThroughPopup(10, 3); }},
    {"remove a take", [](Undo& f) { f.removeThroughPopup(40, 14); }},
    {"copy placed",
     [](Undo& f) {
         f.look(2, 3);
         f.tap(0, f.screenOfCell(2, 3));
         f.frame(20);
         Tile* copy = nullptr;
         {
             const auto listening = f.grid->tilePopup.onPatternDuplicated.connect([&](Tile* t) { copy = t; });
             f.grid->tilePopup.duplicatePattern();
         }
         f.frame(20);
         ASSERT_NE(copy, nullptr);
         f.grid->dragging.dropPatternLogic(copy, Vec3i{50, 9, 0}, true);
         f.frame(2);
     }},
    {"clear all",
     [](Undo& f) {
         f.grid->tilePopup.confirmClearTrackList();
         f.frame(20);
         f.tap(0, RenderSystem::canvasToScreen(f.s.clearPopup->confirmButton->node().worldRect().center()));
         f.frame(20);
     }},
    {"new take", [](Undo& f) { f.take(f.freshTake(), 60, 62); }},
    {"take over a take", [](Undo& f) { f.take(f.freshTake(), 40, 41); }},
    {"take over the voice row", [](Undo& f) { f.take(f.freshTake(), 28, 33); }},
    {"mute a row",
     [](Undo& f) {
         f.setMix(3, {1.0f, true, false});
     }},
    {"solo a row",
     [](Undo& f) {
         f.setMix(5, {0.8f, false, true});
     }},
    // One step for the whole slide.
    {"volume drawn on",
     [](Undo& f) {
         for (float v : {0.9f, 1.2f, 0.4f}) {
             auto st = f.grid->mix.setting(3);
             st.volume = v;
             f.setMix(3, st);
         }
     }},
};

TEST_F(Undo, EveryEditUndoneAndRedoneGivesBackTheStoredComposition) {
    for (const EditKind& e : kEdits) {
        SCOPED_TRACE(e.name);
        cp->clearTrackList(true);
        startingGrid();
        const Stored before = stored();
        const auto takesBefore = takesOnDisk();
        ASSERT_EQ(shown(), before);
        e.run(*this);
        const Stored after = stored();
        ASSERT_NE(after, before) << "the edit changed nothing";
        EXPECT_EQ(shown(), after);
        EXPECT_EQ(cp->lastStepText().empty(), false);

        ASSERT_TRUE(undo());
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(shown(), before);
        const auto takesNow = takesOnDisk();
        for (const auto& t : takesBefore) EXPECT_TRUE(takesNow.count(t)) << t << " went before its step";
        ASSERT_TRUE(redo());
        EXPECT_EQ(stored(), after);
        EXPECT_EQ(shown(), after);
        EXPECT_FALSE(redo()) << "nothing more to redo";
        ASSERT_TRUE(undo());
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(Undo, EveryEditIsUndoneAndRedoneTheSameAfterARestart) {
    for (const EditKind& e : kEdits) {
        SCOPED_TRACE(e.name);
        cp->clearTrackList(true);
        startingGrid();
        const Stored before = stored();
        e.run(*this);
        const Stored after = stored();
        restart();
        EXPECT_EQ(shown(), after);
        ASSERT_TRUE(undo());
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(shown(), before);
        restart();
        EXPECT_EQ(shown(), before);
        ASSERT_TRUE(redo());
        EXPECT_EQ(stored(), after);
        EXPECT_EQ(shown(), after);
    }
}

// The edit runs in a child process killed with SIGKILL as soon as the edit is done; the undo runs
// in the next start.
TEST_F(Undo, EveryEditIsUndoneAfterTheAppWasKilledBetweenTheEditAndTheUndo) {
    for (const EditKind& e : kEdits) {
        SCOPED_TRACE(e.name);
        cp->clearTrackList(true);
        startingGrid();
        const Stored before = stored();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            e.run(*this);
            const char done = 'd';
            if (write(fds[1], &done, 1) != 1) _exit(3);
            for (;;) pause();
        }
        close(fds[1]);
        char got = 0;
        EXPECT_EQ(read(fds[0], &got, 1), 1);
        close(fds[0]);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        restart();
        const Stored after = stored();
        EXPECT_NE(after, before);
        EXPECT_EQ(shown(), after);
        ASSERT_TRUE(undo());
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(shown(), before);
    }
}

TEST_F(Undo, OlderStepsDropOffBeyondTheDepthAndTheirTakesGoWithThem) {
    std::ofstream(dir.file("500_microphone.wav")) << "RIFF";
    take("500_microphone.wav", 40, 40);
    removeThroughPopup(40, 14);  // only the journal keeps the take now
    const int depth = vz::comp::EditJournal::DEPTH;
    for (int i = 0; i < depth - 2; ++i) place("pk_one", i % 140, i / 140);
    EXPECT_EQ(cp->journalDepths().undo, depth);
    EXPECT_TRUE(fs::exists(dir.file("500_microphone.wav")));
    // One more: the take's own step drops off; the removal still names it.
    place("pk_one", 0, 5);
    EXPECT_EQ(cp->journalDepths().undo, depth);
    EXPECT_TRUE(fs::exists(dir.file("500_microphone.wav")));
    // And one more: nothing refers to it any more; its row goes, then its file.
    place("pk_one", 1, 5);
    EXPECT_EQ(cp->journalDepths().undo, depth);
    EXPECT_FALSE(fs::exists(dir.file("500_microphone.wav")));
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE groupName = '500_microphone.wav'"), 0);
    // Undo walks back exactly `depth` steps, then stops.
    int undone = 0;
    while (undo()) ++undone;
    EXPECT_EQ(undone, depth);
    EXPECT_EQ(cp->journalDepths().redo, depth);
}

TEST_F(Undo, ANewEditClearsTheRedoSideAndATakeIsDeletedOnlyOnceNothingReachesIt) {
    place("pk_one", 2, 3);
    std::ofstream(dir.file("600_microphone.wav")) << "RIFF";
    take("600_microphone.wav", 40, 40);
    ASSERT_TRUE(undo());  // the take: no cell, but the redo side may bring it back
    EXPECT_EQ(cp->journalDepths().redo, 1);
    EXPECT_TRUE(fs::exists(dir.file("600_microphone.wav")));
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE groupName = '600_microphone.wav'"), 1);
    place("pk_two", 8, 3);
    EXPECT_EQ(cp->journalDepths().redo, 0);
    EXPECT_FALSE(redo());
    EXPECT_FALSE(fs::exists(dir.file("600_microphone.wav")));
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE groupName = '600_microphone.wav'"), 0);

    // Two cells of one take: removing one keeps it whatever the journal holds.
    std::ofstream(dir.file("700_microphone.wav")) << "RIFF";
    Tile* t = take("700_microphone.wav", 50, 50);
    Tile* copy = grid->presenterTemplate.instantiate({0, 0, 0}, &grid->node());
    copy->setAudioPattern(t->audioPattern());
    grid->dragging.dropPatternLogic(copy, Vec3i{60, 14, 0}, true);
    removeThroughPopup(50, 14);
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());  // the take itself: the copy's cell is gone too now, all on the redo side
    place("pk_one", 20, 3);
    EXPECT_FALSE(fs::exists(dir.file("700_microphone.wav")));
}

TEST_F(Undo, StartUpRemovesRecordingsNothingRefersToAndKeepsTheRest) {
    std::ofstream(dir.file("800_microphone.wav")) << "RIFF";
    take("800_microphone.wav", 40, 40);
    std::ofstream(dir.file("900_microphone.wav")) << "RIFF";  // no row names it
    std::ofstream(dir.file("notes.wav")) << "RIFF";           // not named as a recording
    restart();
    EXPECT_TRUE(fs::exists(dir.file("800_microphone.wav")));
    EXPECT_FALSE(fs::exists(dir.file("900_microphone.wav")));
    EXPECT_TRUE(fs::exists(dir.file("notes.wav")));
    // A database kept aside may still name recordings: then none is touched.
    std::ofstream(dir.file("901_microphone.wav")) << "RIFF";
    std::ofstream(dir.file("vesmira.db.unreadable-20270101-000000")) << "x";
    restart();
    EXPECT_TRUE(fs::exists(dir.file("901_microphone.wav")));
}

TEST_F(Undo, AHeldTileIsStillStoredWhereItCameFromAndUndoPutsItBackFirst) {
    place("pk_one", 4, 6);
    look(4, 6);
    const Vec2 from = screenOfCell(4, 6), to = screenOfCell(9, 6);
    hold(0, from);
    glide(0, from, to, 4);
    EXPECT_EQ(cellsAt(4, 6), 1);
    EXPECT_EQ(grid->presenterAt({4, 6, 0}), nullptr);
    // Undo while held: the tile goes back to its cell, then the drop that placed it is undone.
    EXPECT_EQ(cp->undo(), "Added o 1");
    EXPECT_EQ(cellsOfComposition(), 0);
    EXPECT_EQ(liveTiles(), 0u);
    up(0, to);
    frame(2);
    EXPECT_EQ(cellsOfComposition(), 0);
    EXPECT_EQ(cp->journalDepths().redo, 1);
}

TEST_F(Undo, UndoOfAnotherPacksCompositionIsImpossible) {
    place("pk_one", 4, 6);
    EXPECT_EQ(cp->journalDepths().undo, 1);
    // Switched away: nothing to undo until a composition is on screen again.
    cp->clearTrackList(false);
    EXPECT_FALSE(undo());
    EXPECT_EQ(cp->journalDepths().undo, 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM EditStep"), 1);
    cp->prepareORM();
    for (int i = 0; i < 60 && cp->isRestoring(); ++i) frame();
    EXPECT_EQ(cp->journalDepths().undo, 1);
}

}  // namespace
}  // namespace editortest
