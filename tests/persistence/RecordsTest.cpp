/*
 * Checks the database records directly, with no grid or component in between: each test calls the
 * functions of Composition, Track, Cell, Pattern, Exportition or ContentUpdate and then reads the
 * tables back. The fixture supplies one composition with its fifteen tracks and eight pack
 * patterns, and a cell then links a track and a column to a pattern. Many checks rest on the
 * returned row counts, where zero means that nothing matched. Failures are expected as log lines
 * and a false or absent result, with no transaction left open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DbFixture.h"
#include "persistence/Cell.h"
#include "persistence/Composition.h"
#include "persistence/ContentUpdate.h"
#include "persistence/Exportition.h"
#include "persistence/Group.h"
#include "persistence/Pattern.h"
#include "persistence/Track.h"

using namespace vz::orm;
using vz::platform::Log;

namespace {

struct Records : DbFixture {
    Composition comp;
    std::vector<Track> tracks;

    void SetUp() override {
        DbFixture::SetUp();
        startDb();
        // Asking for the composition or a track creates it when it is absent, so this also fills
        // the tables. Rows are requested in order, which makes tracks[r] the track of row r.
        comp = *Composition::getComposition("__CURRENT__", "pk");
        for (int r = 0; r < 15; ++r) tracks.push_back(*Track::getTrack(comp.ID, r));
        // Two groups of four patterns, numbered 0 to 3, inserted by hand because this fixture
        // doesn't run the pack preparation.
        for (const char* g : {"drums", "bass"})
            for (int n = 0; n < 4; ++n) dbs->dbManager.execute(Pattern::INSERT_OR_IGNORE_SQL, {"pk", g, n});
    }
    int patternId(const std::string& group, int n) { return Pattern::getPattern("pk", group, n)->ID; }
    // Places a new voice recording at (row 14, col); returns its stored pattern.
    Pattern voiceAt(int col, const std::string& file) {
        // The call reports only success, so the new pattern is read back through its cell. Use a
        // free column: a position can hold two cells, and the other one might be returned. EXPECT
        // is used because ASSERT can't stand in a function that returns a value.
        EXPECT_TRUE(Pattern::insertCellWithNewVoicePattern(comp.ID, tracks[14].ID, col, file));
        return *Cell::getCell(tracks[14].ID, col)->getPattern();
    }
    // Returns the error lines logged after mark, with the three characters of "E: " cut off so
    // that tests can compare whole messages.
    std::vector<std::string> errorsSince(size_t mark) {
        std::vector<std::string> out;
        for (auto& l : Log::linesSince(mark))
            if (l.rfind("E: ", 0) == 0) out.push_back(l.substr(3));
        return out;
    }
};

}  // namespace

TEST_F(Records, CompositionsAndTracksAreCreatedOnFirstRequestOnly) {
    EXPECT_EQ(Composition::getComposition("__CURRENT__", "pk")->ID, comp.ID);
    // Name and pack together identify a composition: the same name under another pack gives a new
    // row.
    const auto other = Composition::getComposition("__CURRENT__", "other");
    ASSERT_TRUE(other);
    EXPECT_NE(other->ID, comp.ID);
    EXPECT_EQ(other->name, "__CURRENT__");
    EXPECT_EQ(other->packName, "other");

    const auto t14 = Track::getTrack(other->ID, 14);
    ASSERT_TRUE(t14);
    EXPECT_EQ(t14->rowNumber, 14);
    EXPECT_EQ(t14->compositionID, other->ID);
    EXPECT_EQ(Track::getTrack(other->ID, 14)->ID, t14->ID);
    // Tracks appear one by one as they are requested; just row 14 was asked for here.
    EXPECT_EQ(Track::getTracks(other->ID).size(), 1u);
    auto all = Track::getTracks(comp.ID);
    ASSERT_EQ(all.size(), 15u);
    std::set<int> rows;
    for (auto& t : all) rows.insert(t.rowNumber);
    // Fifteen tracks with fifteen different rows: no row was created twice or skipped.
    EXPECT_EQ(rows.size(), 15u);
}

TEST_F(Records, CellsAreStoredReadAndDeletedByTrackAndColumn) {
    const int d0 = patternId("drums", 0), b2 = patternId("bass", 2);
    EXPECT_EQ(Cell::insertCell(tracks[3].ID, d0, 10), 1);
    EXPECT_EQ(Cell::insertCell(tracks[3].ID, b2, 20), 1);
    // The same column on another track is a different position; it has to survive the delete on
    // track 3 below.
    EXPECT_EQ(Cell::insertCell(tracks[4].ID, b2, 10), 1);

    const auto c = Cell::getCell(tracks[3].ID, 20);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->patternID, b2);
    EXPECT_EQ(c->colNumber, 20);
    const auto p = c->getPattern();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->groupName, "bass");
    EXPECT_EQ(p->numberInGroup, 2);
    EXPECT_FALSE(p->isVoice());
    EXPECT_EQ(Pattern::getPattern(b2)->groupName, "bass");
    EXPECT_FALSE(Pattern::getPattern(99999).has_value());
    EXPECT_FALSE(Cell::getCell(tracks[3].ID, 11).has_value());

    EXPECT_EQ(Cell::getCells(tracks[3]).size(), 2u);
    EXPECT_EQ(Cell::getCellsByPatternID(b2).size(), 2u);

    // Two cells at one position are both kept, and both go with one delete.
    EXPECT_EQ(Cell::insertCell(tracks[3].ID, b2, 10), 1);
    EXPECT_EQ(Cell::getCells(tracks[3]).size(), 3u);
    // The result is the number of deleted rows, so two stacked cells give 2 and a repeated call
    // gives 0.
    EXPECT_EQ(Cell::deleteCell(tracks[3].ID, 10), 2);
    EXPECT_EQ(Cell::getCells(tracks[3]).size(), 1u);
    EXPECT_EQ(Cell::getCells(tracks[4]).size(), 1u);
    EXPECT_EQ(Cell::deleteCell(tracks[3].ID, 10), 0);
}

TEST_F(Records, DeletingAPatternCascadesToItsCells) {
    const int d1 = patternId("drums", 1);
    Cell::insertCell(tracks[0].ID, d1, 1);
    Cell::insertCell(tracks[5].ID, d1, 7);
    // A cell of another pattern on the same track, to show that the cascade follows the pattern
    // and not the track.
    Cell::insertCell(tracks[5].ID, patternId("drums", 2), 9);
    // The result counts the pattern row alone; the two cells that go with it are not included.
    EXPECT_EQ(dbs->dbManager.deleteRecord(*Pattern::getPattern(d1)), 1);
    EXPECT_FALSE(Pattern::getPattern(d1).has_value());
    EXPECT_TRUE(Cell::getCellsByPatternID(d1).empty());
    EXPECT_EQ(Cell::getCells(tracks[5]).size(), 1u);
}

TEST_F(Records, ClearingACompositionDeletesOnlyItsCellsAndKeepsTheRest) {
    const auto other = *Composition::getComposition("__CURRENT__", "other");
    const auto otherTrack = *Track::getTrack(other.ID, 0);
    Cell::insertCell(tracks[0].ID, patternId("drums", 0), 0);
    Cell::insertCell(tracks[14].ID, patternId("bass", 0), 148);
    // Uses a pattern that is also placed in the first composition, so clearing has to select by
    // composition and not by pattern.
    Cell::insertCell(otherTrack.ID, patternId("bass", 0), 3);
    const int patterns = count("SELECT COUNT(1) FROM Pattern");

    // Two of the three cells belong to this composition. Tracks and patterns stay, so it can be
    // filled again without being rebuilt.
    EXPECT_EQ(comp.clearComposition(), 2);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Cell"), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Track WHERE compositionID = ?", {comp.ID}), 15);
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern"), patterns);
    EXPECT_EQ(comp.clearComposition(), 0);
}

TEST_F(Records, GroupsInUseAreTheDistinctGroupNamesOfPlacedPatterns) {
    EXPECT_TRUE(comp.getGroups().empty());
    Cell::insertCell(tracks[0].ID, patternId("drums", 0), 0);
    Cell::insertCell(tracks[1].ID, patternId("drums", 3), 4);
    Cell::insertCell(tracks[2].ID, patternId("bass", 1), 8);
    voiceAt(12, "v1.wav");
    std::vector<std::string> names;
    for (const auto& g : comp.getGroups()) names.push_back(g.groupName);
    std::sort(names.begin(), names.end());
    // A recording's group name is its file name, so it is listed next to the pack groups; drums is
    // placed twice and listed once.
    EXPECT_EQ(names, (std::vector<std::string>{"bass", "drums", "v1.wav"}));
}

TEST_F(Records, VoicePatternsAreNumberedByTheHighestStillPlacedAndRestartAtZero) {
    const Pattern v0 = voiceAt(0, "a_microphone.wav");
    EXPECT_TRUE(v0.isVoice());
    EXPECT_EQ(v0.packName, "VOICE");
    EXPECT_EQ(v0.groupName, "a_microphone.wav");
    EXPECT_EQ(v0.numberInGroup, 0);
    // The numbering runs across all recordings in the composition, whatever their names: highest
    // placed number plus one.
    EXPECT_EQ(voiceAt(5, "b_microphone.wav").numberInGroup, 1);
    EXPECT_EQ(voiceAt(9, "c_microphone.wav").numberInGroup, 2);
    // A cell of a pack pattern does not take part in the numbering.
    Cell::insertCell(tracks[14].ID, patternId("drums", 3), 30);
    // The placed recordings hold 0, 1 and 2, so the next is 3. Had the drums cell with its number
    // 3 been counted, the result would be 4.
    EXPECT_EQ(voiceAt(40, "d_microphone.wav").numberInGroup, 3);

    // Deletes the cells but not the patterns. The numbering looks at placed cells, so it starts at
    // 0 again, and a new file name keeps the row from colliding with the ones left over.
    for (int col : {0, 5, 9, 40}) Cell::deleteCell(tracks[14].ID, col);
    EXPECT_EQ(voiceAt(60, "e_microphone.wav").numberInGroup, 0);
    EXPECT_FALSE(dbs->dbManager.inTransaction());
}

TEST_F(Records, AFailedVoicePlacementLogsRollsBackAndReturnsFalse) {
    voiceAt(0, "same.wav");
    Cell::deleteCell(tracks[14].ID, 0);  // its pattern row (VOICE, same.wav, 0) stays
    const int patterns = count("SELECT COUNT(1) FROM Pattern");

    size_t mark = Log::lineCount();
    // With no voice cell placed the number is 0 again, and (VOICE, same.wav, 0) is already taken,
    // so the pattern insert fails.
    EXPECT_FALSE(Pattern::insertCellWithNewVoicePattern(comp.ID, tracks[14].ID, 3, "same.wav"));
    auto errors = errorsSince(mark);
    ASSERT_FALSE(errors.empty());
    // Only the last message is compared, since other errors may be logged before it.
    EXPECT_EQ(errors.back(), "Can't create pattern for same.wav");
    EXPECT_FALSE(dbs->dbManager.inTransaction());
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern"), patterns);

    mark = Log::lineCount();
    const int missingTrack = 987654;  // the cell's foreign key refuses it
    // Here the pattern insert succeeds and the cell insert fails, so the pattern has to be undone;
    // without the rollback it would stay with no cell.
    EXPECT_FALSE(Pattern::insertCellWithNewVoicePattern(comp.ID, missingTrack, 3, "new.wav"));
    errors = errorsSince(mark);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "Can't place pattern for new.wav in track");
    EXPECT_FALSE(dbs->dbManager.inTransaction());
    EXPECT_EQ(count("SELECT COUNT(1) FROM Pattern WHERE groupName = ?", {"new.wav"}), 0);  // rolled back

    // Inside another transaction it refuses and leaves that transaction alone.
    ASSERT_TRUE(dbs->dbManager.beginTransaction());
    EXPECT_FALSE(Pattern::insertCellWithNewVoicePattern(comp.ID, tracks[14].ID, 3, "inner.wav"));
    EXPECT_TRUE(dbs->dbManager.inTransaction());
    // The outer transaction still belongs to the caller, who can end it normally.
    EXPECT_TRUE(dbs->dbManager.rollback());
}

TEST_F(Records, ExportitionsAreCreatedUpdatedListedAndDeleted) {
    const auto e = Exportition::create(comp, "Pack 1", "Vesmira Pack 1.mp3");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->compositionID, comp.ID);
    EXPECT_EQ(e->packName, "pk");
    EXPECT_EQ(e->displayName, "Pack 1");
    EXPECT_EQ(e->clipLength, 0.0);
    // The length is stored as NULL until it is known and is read as 0.0, so the record alone can't
    // tell the two apart.
    EXPECT_EQ(count("SELECT COUNT(1) FROM Exportition WHERE clipLength IS NULL"), 1);

    // Changes are made on a copy and reach the table only with update(), which returns the number
    // of rows changed.
    Exportition changed = *e;
    changed.displayName = "Renamed";
    changed.clipLength = 12.75;
    EXPECT_EQ(changed.update(), 1);
    const auto second = Exportition::create(comp, "Pack 2", "Vesmira Pack 2.mp3");
    ASSERT_TRUE(second);
    auto all = Exportition::getAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].ID, second->ID);  // newest first
    EXPECT_EQ(all[1].displayName, "Renamed");
    EXPECT_EQ(all[1].clipLength, 12.75);

    // The same file name twice: refused by the table, reported as absent with the message.
    const size_t mark = Log::lineCount();
    // The file name has to be unique; a different display name doesn't help.
    EXPECT_FALSE(Exportition::create(comp, "Again", "Vesmira Pack 2.mp3").has_value());
    const auto errors = errorsSince(mark);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "Can't create exportition for __CURRENT__");

    EXPECT_EQ(second->remove(), 1);
    // Removing a record that is already gone is no error and gives 0.
    EXPECT_EQ(second->remove(), 0);
    EXPECT_EQ(Exportition::getAll().size(), 1u);
}

TEST_F(Records, NextExportNumberFollowsTheHighestRowIdOfThePack) {
    EXPECT_EQ(Exportition::nextID("pk"), 1);
    const auto other = *Composition::getComposition("__CURRENT__", "other");
    const auto third = *Composition::getComposition("__CURRENT__", "third");
    std::vector<Exportition> made;
    for (int id = 1; id <= 8; ++id) {
        // IDs 3 and 7 go to pk, 8 to other, and 1, 2, 4, 5 and 6 to third, all from one shared
        // sequence.
        const Composition& c = (id == 3 || id == 7) ? comp : id == 8 ? other : third;
        made.push_back(*Exportition::create(c, "n", "file" + std::to_string(id) + ".mp3"));
        // Stops the test if the IDs are not 1 to 8, because the expected numbers below are derived
        // from them.
        ASSERT_EQ(made.back().ID, id);
    }
    for (int id : {1, 2, 4, 5, 6}) made[static_cast<size_t>(id - 1)].remove();
    // The highest remaining ID of pk is 7, so the answer is 8, although other already holds row 8.
    // The number is counted per pack and is not a free row ID; counting pk's two rows would give
    // 3. A pack with no exports starts at 1.
    EXPECT_EQ(Exportition::nextID("pk"), 8);
    EXPECT_EQ(Exportition::nextID("other"), 9);
    EXPECT_EQ(Exportition::nextID("none"), 1);
}

TEST_F(Records, ContentUpdateIsKeptOncePerAppVersion) {
    EXPECT_FALSE(ContentUpdate::isContentExist());
    // A row for another version must not count as content for the running one.
    dbs->dbManager.execute(ContentUpdate::INSERT_OR_IGNORE_SQL, {"some-other-version"});
    EXPECT_FALSE(ContentUpdate::isContentExist());
    ContentUpdate::setContentExist();
    EXPECT_TRUE(ContentUpdate::isContentExist());
    // Setting it again is harmless and leaves a single row for the version.
    ContentUpdate::setContentExist();
    EXPECT_EQ(count("SELECT COUNT(1) FROM ContentUpdate WHERE versionName = ?", {VZ_VERSION_NAME}), 1);
    EXPECT_EQ(ContentUpdate::appVersionName(), VZ_VERSION_NAME);
    EXPECT_FALSE(ContentUpdate::appVersionName().empty());
}
