#include <filesystem>
#include <fstream>

#include "EditorFixture.h"
#include "platform/core/Paths.h"

namespace editortest {
namespace {

struct VoiceRowTest : EditorFixture {
    bool recording = false;
    int stops = 0;
    void SetUp() override {
        EditorFixture::SetUp();
        grid->voiceRow.isVoiceRecording = [this] { return recording; };
        grid->voiceRow.stopVoiceRecording = [this] {
            recording = false;
            ++stops;
        };
    }
    // A stored voice recording of `bars` bars at (col, 14), its file present.
    Tile* voiceTile(const std::string& file, int col, float bars) {
        std::ofstream(Paths::dataDir() + "/" + file) << "RIFF";
        EXPECT_TRUE(grid->voiceRow.createCurrentVoiceRecordPresenterAtCol(col, file));
        Tile* t = grid->voiceRow.currentVoiceRecordPresenter();
        t->audioPattern()->audioClip = silence(bars * kBarMs / 1000.f);
        t->voiceFileAlreadyWasLoaded = true;
        t->refresh(0);
        return t;
    }
    int voicePatterns() { return count("SELECT COUNT(1) FROM Pattern WHERE packName = 'VOICE'"); }
};

TEST_F(VoiceRowTest, RecordingAtTwentyOverwritesTheVoiceRowAsItPasses) {
    Tile* old = voiceTile("20240101000001_microphone.wav", 19, 3);  // covers 19..21
    Tile* before = place("pk_one", 17, 14);                         // ends before 20: stays
    Tile* later = place("pk_one", 25, 14);  // removed when the play position enters 25
    Tile* below = place("pk_one", 22, 13);  // another row: stays
    EXPECT_EQ(voicePatterns(), 1);
    ASSERT_EQ(grid->voiceRow.getPresenterIntersectedByCellAt({20, 14, 0}), old);

    ASSERT_TRUE(grid->voiceRow.createCurrentVoiceRecordPresenterAtCol(20, "new.wav"));
    frame();
    Tile* rec = grid->voiceRow.currentVoiceRecordPresenter();
    ASSERT_NE(rec, nullptr);
    EXPECT_NE(rec, old);
    EXPECT_EQ(grid->presenterAt({19, 14, 0}), nullptr);
    EXPECT_EQ(cellsAt(19, 14), 0);
    // Its last use, but the undo may bring it back: row and file stay.
    EXPECT_TRUE(std::filesystem::exists(Paths::dataDir() + "/20240101000001_microphone.wav"));
    EXPECT_EQ(voicePatterns(), 2);
    EXPECT_EQ(grid->presenterAt({20, 14, 0}), rec);
    EXPECT_EQ(cellsAt(20, 14), 1);

    recording = true;
    const float b = kBarMs / 1000.f;
    for (float t = 20 * b; t < 26.5f * b; t += 0.25f) {
        grid->playPosition.indicatorTimePos = t;
        frame();
        // Exactly as wide as the recorded time.
        EXPECT_NEAR(rec->tileImage->size.x, std::max(0.0005f, (t - 20 * b) / b), 1e-3) << t;
        if (t < 25 * b) {
            EXPECT_EQ(grid->presenterAt({25, 14, 0}), later) << t;
        }
    }
    EXPECT_EQ(grid->presenterAt({25, 14, 0}), nullptr);
    EXPECT_EQ(cellsAt(25, 14), 0);
    EXPECT_EQ(grid->voiceRow.curIndicatorCol, 26);
    EXPECT_EQ(grid->presenterAt({17, 14, 0}), before);
    EXPECT_EQ(grid->presenterAt({22, 13, 0}), below);
    EXPECT_EQ(grid->presenterAt({20, 14, 0}), rec);

    // Lifting the primary touch ends the recording.
    down(0, {540, 1800});
    frame();
    EXPECT_TRUE(recording);
    up(0, {540, 1800});
    frame();
    EXPECT_FALSE(recording);
    EXPECT_EQ(stops, 1);
}

TEST_F(VoiceRowTest, CancelAndReinit) {
    Tile* rec = voiceTile("take.wav", 4, 1);
    cp->trackListWasChanged(false);
    const auto id =
        RoutineScheduler::main().start(nullptr, grid->voiceRow.reinitCurrentVoiceRecordPresenterRoutine());
    runUntilDone(id);
    EXPECT_TRUE(cp->trackListWasChanged());
    EXPECT_TRUE(rec->voiceFileAlreadyWasLoaded);
    // Saved, the take is an edit like any: cancelling it now is a removal the undo reverts.
    grid->voiceRow.cancelVoiceRecording();
    frame();
    EXPECT_EQ(grid->presenterAt({4, 14, 0}), nullptr);
    EXPECT_EQ(voicePatterns(), 1);
    EXPECT_EQ(liveTiles(), 0u);
    EXPECT_EQ(cp->undo(), "Removed voice take 1");
    EXPECT_NE(grid->presenterAt({4, 14, 0}), nullptr);
}

TEST_F(VoiceRowTest, AnyTileMayGoToTheVoiceRowAndAVoiceTileToAnyRow) {
    Tile* rec = voiceTile("v.wav", 2, 1);
    look(2, 12);
    const Vec2 from = screenOfCell(2, 14);
    hold(0, from);
    const Vec2 to = screenOfCell(3, 11);
    glide(0, from, to, 6);
    up(0, to);
    frame();
    EXPECT_EQ(grid->presenterAt({3, 11, 0}), rec);
    EXPECT_EQ(cellsAt(3, 11), 1);
}

TEST_F(VoiceRowTest, ReviewCounterKeepsTheLargestBuild) {
    grid->transport.commitReadyToReviewCounter(12, false);
    grid->transport.commitReadyToReviewCounter(3, false);
    EXPECT_EQ(grid->transport.maxPatternsCountInCompositionAtThisPackVisit, 12);
    EXPECT_TRUE(grid->transport.userIsAbleToReview());
    grid->transport.commitReadyToReviewCounter(9, true);
    EXPECT_FALSE(grid->transport.userIsAbleToReview());
}

}  // namespace
}  // namespace editortest
