#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DbFixture.h"
#include "persistence/Cell.h"
#include "persistence/Composition.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/Pattern.h"
#include "persistence/Track.h"
#include "platform/core/Assert.h"
#include "support/TestGrid.h"

using namespace vz;
using vz::comp::CompositionPersistor;
using vz::platform::Log;
using vz::platform::Vec3i;

namespace {

struct Persistor : DbFixture {
    so::PackPatternRows pk, other;
    CompositionPersistor* cp = nullptr;
    std::unique_ptr<TestGrid> grid;
    // Counts calls of the track list change handler. It runs on from SetUp, so a test that checks
    // exact numbers resets it after opening.
    int changes = 0;

    static so::PackPatternRows makePack(const std::string& name) {
        so::PackPatternRows p;
        p.packName = name;
        p.groupNames = {name + "_drums", name + "_bass", name + "_keys"};
        p.patternsCountInGroup = {4, 3, 2};
        return p;
    }

    void SetUp() override {
        DbFixture::SetUp();
        startDb();
        pk = makePack("pk");
        other = makePack("other");
        // Both packs are prepared here because pid() dereferences its pattern lookup unchecked and
        // relies on the rows being there.
        framesToFinish(dbs->prepareDBForPackRoutine(pk));
        framesToFinish(dbs->prepareDBForPackRoutine(other));
        cp = vz::platform::Node::create("TrackListEditor")->addComponent<CompositionPersistor>();
        grid = std::make_unique<TestGrid>(cp);
        cp->onTrackListChangeHandle = [this] { ++changes; };
    }

    // Opens a pack as the editor screen does once its content is ready; returns the frames the
    // restore took.
    int open(so::PackPatternRows& p) {
        grid->pack = &p;
        cp->prepareORM();
        int frames = 0;
        while (cp->isRestoring() && frames < 200) {
            frame();
            ++frames;
        }
        return frames;
    }
    // Switches away the way the editor screen does.
    void leave() {
        cp->clearTrackList(false);
        frame();
    }

    // Looks in the pack that is currently open, and needs a pattern that exists in it.
    int pid(const std::string& group, int n) {
        return orm::Pattern::getPattern(grid->pack->packName, group, n)->ID;
    }
    // A user drop of a palette pattern at (x, y).
    TestTile* drop(const std::string& group, int n, int x, int y) {
        // The tile carries the database ID of its pattern, and the drop stores a cell that refers
        // to it. The pointer is returned so that tests can check that this very tile sits in the
        // grid.
        TestTile* t = grid->packTile(group, n, pid(group, n));
        grid->dropPatternLogic(t, {x, y, 0}, true);
        return t;
    }
    // Four bytes are enough, since the tests look at whether the file exists and not at its sound.
    // The stream is a temporary, so the file is closed before the path is returned.
    std::string voiceFile(const std::string& name) {
        const std::string path = dir.file(name);
        std::ofstream(path) << "RIFF";
        return path;
    }
    // y picks the track and x is the column: cellsAt(3, 2) counts the rows with the ID of
    // tracks[2] and colNumber 3. A count rather than a yes or no also shows a cell stored twice.
    int cellsAt(int x, int y) {
        return count("SELECT COUNT(1) FROM Cell WHERE trackID = ? AND colNumber = ?", {cp->tracks[y].ID, x});
    }
    // The query ties a cell to its composition through the cell's track, hence the join.
    int cellsOfComposition() {
        return count("SELECT COUNT(1) FROM Cell c JOIN Track t ON c.trackID = t.ID WHERE t.compositionID = ?",
                     {cp->composition.ID});
    }
    // Take mark from Log::lineCount() before the action, so that earlier errors don't count. rfind
    // with position 0 is a prefix test: the line has to start with "E: ".
    bool loggedError(size_t mark, const std::string& text) {
        for (auto& l : Log::linesSince(mark))
            if (l.rfind("E: ", 0) == 0 && l.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST_F(Persistor, FirstOpeningCreatesTheCompositionAndAllFifteenTracksRowByRow) {
    EXPECT_EQ(open(pk), 16);  // 15 rows one frame apart, then one frame
    EXPECT_EQ(count("SELECT COUNT(1) FROM Composition WHERE name = '__CURRENT__' AND packName = ?", {"pk"}),
              1);
    ASSERT_EQ(cp->tracks.size(), 15u);
    for (int r = 0; r < 15; ++r) {
        EXPECT_EQ(cp->tracks[r].rowNumber, r);
        EXPECT_EQ(cp->tracks[r].compositionID, cp->composition.ID);
    }
    // The table is counted as well as the vector, because a row inserted twice would not show in
    // cp->tracks.
    EXPECT_EQ(count("SELECT COUNT(1) FROM Track WHERE compositionID = ?", {cp->composition.ID}), 15);
    EXPECT_TRUE(grid->snapshot().empty());
    EXPECT_EQ(cp->getCurrentComposition()->ID, cp->composition.ID);
}

TEST_F(Persistor, EveryEditWritesThroughAtOnceAndOnlyDropsSetTheChangeFlag) {
    open(pk);
    changes = 0;
    TestTile* t = drop("pk_bass", 2, 3, 2);
    EXPECT_EQ(cp->getPresenterAtGridXY(3, 2), t);
    EXPECT_EQ(cellsAt(3, 2), 1);
    EXPECT_TRUE(cp->trackListWasChanged());
    EXPECT_EQ(changes, 1);

    // Dragging it to another cell: its stored cell stays while it is held, and the drop moves it.
    cp->pullPresenterAtGridPos({3, 2, 0});
    EXPECT_EQ(cp->getPresenterAtGridXY(3, 2), nullptr);
    EXPECT_EQ(cellsAt(3, 2), 1);
    EXPECT_EQ(changes, 1);
    grid->dropPatternLogic(t, {7, 2, 0}, true);
    EXPECT_EQ(cellsAt(3, 2), 0);
    EXPECT_EQ(cellsAt(7, 2), 1);
    EXPECT_EQ(cellsOfComposition(), 1);
    EXPECT_EQ(orm::Cell::getCell(cp->tracks[2].ID, 7)->patternID, pid("pk_bass", 2));

    // The timeline builder clears the flag; that is a change notification too.
    cp->trackListWasChanged(false);
    EXPECT_FALSE(cp->trackListWasChanged());
    EXPECT_EQ(changes, 3);

    cp->destroyPresenterAtGridPos({7, 2, 0}, true);
    EXPECT_EQ(cellsOfComposition(), 0);
    EXPECT_EQ(cp->getPresenterAtGridXY(7, 2), nullptr);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(grid->liveTiles(), 0u);
}

TEST_F(Persistor, ReopeningAPackRestoresEveryTileWhereItWasVoiceTilesAfterTheirRecordings) {
    open(pk);
    drop("pk_drums", 0, 0, 0);
    drop("pk_bass", 1, 10, 3);
    // Column 148 is the last of the 149, so the edge of the grid is restored too.
    drop("pk_keys", 1, 148, 13);
    drop("pk_drums", 3, 11, 3);
    voiceFile("a_microphone.wav");
    voiceFile("b_microphone.wav");
    ASSERT_TRUE(cp->createNewVoicePresenterAtPos({20, 14, 0}, "a_microphone.wav"));
    ASSERT_TRUE(cp->createNewVoicePresenterAtPos({148, 14, 0}, "b_microphone.wav"));
    // The snapshot is taken before leaving and compared whole after the return, so a tile that is
    // lost, moved or changed fails the test.
    const auto before = grid->snapshot();
    ASSERT_EQ(before.size(), 6u);

    leave();
    EXPECT_TRUE(grid->snapshot().empty());
    EXPECT_EQ(grid->liveTiles(), 0u);
    EXPECT_EQ(cellsOfComposition(), 6);  // switching packs leaves the store alone

    // Opening the second pack in between shows that its composition is separate and that the first
    // one's tiles don't leak into it.
    open(other);
    EXPECT_TRUE(grid->snapshot().empty());
    leave();
    open(pk);
    EXPECT_EQ(grid->snapshot(), before);

    // Rows one after another, at least a frame apart; voice tiles only once loaded.
    std::map<int, std::pair<int64_t, int64_t>> frames;  // row -> first, last placement frame
    for (int x = 0; x < 149; ++x)
        for (int y = 0; y < 15; ++y)
            if (auto* t = static_cast<TestTile*>(cp->getPresenterAtGridXY(x, y))) {
                // The first tile of a row enters its frame as both first and last; for later ones
                // try_emplace returns the existing entry and the next two lines widen it.
                auto [it, fresh] = frames.try_emplace(y, t->placedAtFrame, t->placedAtFrame);
                it->second.first = std::min(it->second.first, t->placedAtFrame);
                it->second.second = std::max(it->second.second, t->placedAtFrame);
                // A reload is started for voice tiles and for no others.
                EXPECT_EQ(t->isVoice(), t->reloadStarted);
                if (t->isVoice()) {
                    EXPECT_TRUE(t->loadedWhenPlaced) << t->group;
                }
            }
    // The map yields rows in ascending order, here 0, 3, 13 and 14. Each row's first placement
    // must come after the last of the row before; -1 lets row 0 pass.
    int64_t prevLast = -1;
    for (auto& [row, fl] : frames) {
        EXPECT_GT(fl.first, prevLast) << "row " << row;
        prevLast = fl.second;
    }
    EXPECT_GE(frames[14].second - frames[14].first, 3);  // the second recording waited for its own load
    // Names count from one while numberInGroup counts from zero: the second recording has number 1
    // and ends in VOICE2, and pk_bass pattern 1 ends in p2.
    EXPECT_EQ(cp->getPresenterAtGridXY(148, 14)->node().name(), "rT14C148_VOICE2");
    EXPECT_EQ(cp->getPresenterAtGridXY(10, 3)->node().name(), "rT3C10_p2");
}

TEST_F(Persistor, AVoiceRecordingUsedTwiceLosesItsFileAndPatternOnlyWhenNoCellOrStepNeedsIt) {
    open(pk);
    const std::string file = voiceFile("20240131174502_microphone.wav");
    auto* first = static_cast<TestTile*>(
        cp->createNewVoicePresenterAtPos({20, 14, 0}, "20240131174502_microphone.wav"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->node().name(), "rT14C20_VOICE1");
    EXPECT_EQ(cp->getPresenterAtGridXY(20, 14), first);
    const int patternID = first->id;
    // The grid duplicates a tile by dropping a copy of its descriptor.
    TestTile* copy =
        static_cast<TestTile*>(grid->createVoicePatternTile(first->group, first->number, patternID));
    grid->dropPatternLogic(copy, {40, 14, 0}, true);
    EXPECT_EQ(orm::Cell::getCellsByPatternID(patternID).size(), 2u);

    cp->destroyPresenterAtGridPos({20, 14, 0}, true);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(orm::Pattern::getPattern(patternID).has_value());
    EXPECT_EQ(orm::Cell::getCellsByPatternID(patternID).size(), 1u);

    // The last cell gone, the undo can still bring the take back: row and file stay.
    cp->destroyPresenterAtGridPos({40, 14, 0}, true);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(orm::Pattern::getPattern(patternID).has_value());
    EXPECT_EQ(cellsOfComposition(), 0);

    // Every step that named it undone, then cleared by a new edit: row first, then the file.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(cp->undo());
    EXPECT_EQ(cellsOfComposition(), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    drop("pk_bass", 0, 3, 2);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(orm::Pattern::getPattern(patternID).has_value());
}

TEST_F(Persistor, ClearAllRemovesEveryTileTheCellsAndTheVoiceRecordings) {
    open(pk);
    drop("pk_drums", 1, 0, 0);
    drop("pk_bass", 0, 5, 7);
    const std::string file = voiceFile("20240101000002_microphone.wav");
    auto* voice = static_cast<TestTile*>(
        cp->createNewVoicePresenterAtPos({12, 14, 0}, "20240101000002_microphone.wav"));
    ASSERT_NE(voice, nullptr);
    grid->dropPatternLogic(grid->createVoicePatternTile(voice->group, voice->number, voice->id), {30, 14, 0},
                           true);
    grid->packTile("pk_keys", 0, pid("pk_keys", 0));  // a copy that was never dropped
    const int packPatterns = count("SELECT COUNT(1) FROM Pattern WHERE packName = 'pk'");
    cp->trackListWasChanged(false);
    changes = 0;

    const auto before = grid->snapshot();
    cp->clearTrackList(true);
    EXPECT_TRUE(grid->snapshot().empty());
    EXPECT_EQ(grid->liveTiles(), 0u);
    // The recording waits for the undo.
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(orm::Pattern::getPattern(voice->id).has_value());
    EXPECT_EQ(cellsOfComposition(), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE packName = 'pk'"), packPatterns);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Track WHERE compositionID = ?", {cp->composition.ID}), 15);
    EXPECT_TRUE(cp->trackListWasChanged());
    EXPECT_GE(changes, 1);
    frame();
    leave();
    open(pk);
    EXPECT_TRUE(grid->snapshot().empty());
    EXPECT_EQ(cp->undo(), "Cleared all");
    EXPECT_EQ(grid->snapshot(), before);
    EXPECT_EQ(cellsOfComposition(), 4);
}

TEST_F(Persistor, AFailedVoicePlacementCreatesNoTile) {
    open(pk);
    ASSERT_TRUE(cp->createNewVoicePresenterAtPos({5, 14, 0}, "dup.wav"));
    cp->destroyPresenterAtGridPos({5, 14, 0}, true);  // its cell goes, its pattern (VOICE, dup.wav, 0) stays
    const size_t mark = Log::lineCount();
    const size_t tiles = grid->liveTiles();
    EXPECT_EQ(cp->createNewVoicePresenterAtPos({7, 14, 0}, "dup.wav"), nullptr);
    EXPECT_TRUE(loggedError(mark, "Can't create pattern for dup.wav"));
    EXPECT_EQ(cp->getPresenterAtGridXY(7, 14), nullptr);
    EXPECT_EQ(grid->liveTiles(), tiles);
    EXPECT_EQ(cellsAt(7, 14), 0);
}

TEST_F(Persistor, VoiceNamesThatAreNotPlainFileNamesNeverBecomePaths) {
    // The data directory is a subfolder so that a name climbing out of it has a victim.
    const std::string data = dir.file("data");
    vz::platform::Paths::setDataDir(data);
    const std::string victim = dir.file("escape.wav");
    std::ofstream(victim) << "keep me";
    open(pk);
    const std::vector<std::string> bad = {"../escape.wav", "sub/x.wav", "", "..", "a\\b.wav"};

    for (const auto& name : bad) {
        const size_t mark = Log::lineCount();
        EXPECT_EQ(cp->createNewVoicePresenterAtPos({3, 14, 0}, name), nullptr) << name;
        EXPECT_TRUE(loggedError(mark, "not a plain file name")) << name;
    }
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE packName = 'VOICE'"), 0);

    // Values already stored (an older or damaged file) are refused when restored and removed.
    for (size_t i = 0; i < bad.size(); ++i) {
        dbs->dbManager.execute(
            "INSERT INTO Pattern(packName, groupName, numberInGroup) VALUES('VOICE', ?, ?)",
            {bad[i], static_cast<int>(i)});
        const int id = orm::Pattern::getPattern("VOICE", bad[i], static_cast<int>(i))->ID;
        orm::Cell::insertCell(cp->tracks[14].ID, id, static_cast<int>(10 * i));
    }
    leave();
    const size_t mark = Log::lineCount();
    open(pk);
    EXPECT_TRUE(loggedError(mark, "not a plain file name"));
    for (size_t i = 0; i < bad.size(); ++i) {
        auto* t = static_cast<TestTile*>(cp->getPresenterAtGridXY(static_cast<int>(10 * i), 14));
        ASSERT_NE(t, nullptr) << bad[i];
        EXPECT_FALSE(t->reloadStarted) << bad[i];
        cp->destroyPresenterAtGridPos(t->gridPos, true);
    }
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_TRUE(std::filesystem::exists(data));
    // Their rows stay for the undo; no file is ever looked for under those names.
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE packName = 'VOICE'"), static_cast<int>(bad.size()));
}

TEST_F(Persistor, OpeningAgainOrClearingStopsARestoreStillRunning) {
    open(pk);
    // One tile per row along the diagonal. The group has four patterns, so the number wraps: row 5
    // gets pattern 1.
    for (int r = 0; r < 15; ++r) drop("pk_drums", r % 4, r, r);
    leave();
    grid->pack = &pk;
    cp->prepareORM();
    // One frame is far too short for a restore that spaces its rows a frame apart, so the next
    // call meets it while it is running.
    frame();
    cp->prepareORM();  // before the first restore is done
    // A fixed number of frames instead of waiting for isRestoring(), so that a first restore left
    // running would have time to add its tiles and tracks a second time.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(grid->snapshot().size(), 15u);
    EXPECT_EQ(grid->liveTiles(), 15u);
    EXPECT_EQ(cp->tracks.size(), 15u);

    leave();
    cp->prepareORM();
    frame();
    cp->clearTrackList(false);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_FALSE(cp->isRestoring());
    EXPECT_TRUE(grid->snapshot().empty());
    EXPECT_EQ(grid->liveTiles(), 0u);
}

TEST_F(Persistor, PositionsOutsideTheGridAreRefusedWithoutTouchingMemoryOrTheStore) {
    open(pk);
    TestTile* t = grid->packTile("pk_drums", 0, pid("pk_drums", 0));
    // Each position breaks one bound: column 149 is one past the last, row 15 likewise, and the
    // other two are below zero. The tile itself is valid, so the position is the only reason to
    // refuse.
    for (Vec3i p : {Vec3i{149, 0, 0}, Vec3i{-1, 3, 0}, Vec3i{0, 15, 0}, Vec3i{2, -1, 0}}) {
        // Storing or taking up a cell outside the grid is a caller's mistake: caught where the
        // checks are on, refused where they are compiled out.
        if constexpr (vz::platform::kAssertsActive) {
            // Forked where it stands (no other thread runs here), so the child's abort leaves
            // the fixture's temp folder to this process to remove.
            GTEST_FLAG_SET(death_test_style, "fast");
            EXPECT_DEATH(cp->setPresenterAtGridPos(t, p, true), "outside the grid");
            EXPECT_DEATH(cp->pullPresenterAtGridPos(p), "outside the grid");
        } else {
            EXPECT_FALSE(cp->setPresenterAtGridPos(t, p, true));
            EXPECT_FALSE(cp->pullPresenterAtGridPos(p));
        }
        // Looking up a position and placing a recording are refused quietly in both kinds of
        // build, so they stay outside the branch.
        EXPECT_EQ(cp->getPresenterAtGridPos(p), nullptr);
        EXPECT_EQ(cp->createNewVoicePresenterAtPos(p, "x.wav"), nullptr);
    }
    EXPECT_EQ(cellsOfComposition(), 0);
    // The position has to be checked before the pattern is inserted, or a refused recording would
    // leave a row behind.
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE packName = 'VOICE'"), 0);
}

TEST_F(Persistor, GroupsInUseComeFromTheStoredComposition) {
    open(pk);
    EXPECT_TRUE(cp->getGroupsInComposition().empty());
    drop("pk_drums", 0, 0, 0);
    drop("pk_drums", 2, 4, 1);
    drop("pk_keys", 1, 9, 2);
    std::vector<std::string> names;
    for (auto& g : cp->getGroupsInComposition()) names.push_back(g.groupName);
    // Sorted because the order of the groups is not part of what is promised; pk_drums is placed
    // twice and must appear once.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"pk_drums", "pk_keys"}));
}
