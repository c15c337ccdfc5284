// The grid's sound, sample by sample: what the headless device pulls out of the mixer against a
// naive sum of the tiles' loops placed at column x bar frames on the timeline.
#include <cmath>
#include <functional>
#include <vector>

#include "TransportFixture.h"
#include "platform/audio/AudioTestKit.h"
#include "platform/audio/Timeline.h"

namespace editortest {
namespace {

using vz::audiotest::noiseClip;
using vz::audiotest::RefClip;

struct TransportSoundTest : TransportFixture {
    // A bar that is no whole number of frames of 735: column starts fall inside blocks.
    static constexpr int kOddBarMs = 1234;
    std::vector<RefClip> ref;

    void SetUp() override {
        TransportFixture::SetUp();
        grid->playPosition.setPackBarLength(kOddBarMs);
        capture = true;
    }
    // A placed tile whose loop is distinctive noise of `frames` frames.
    Tile* noiseTile(int col, int row, int64_t frames, int channels, uint32_t seed) {
        Tile* t = place("pk_one", col, row);
        t->audioPattern()->audioClip = noiseClip(frames, channels, seed);
        ref.push_back({t->audioPattern()->audioClip, (grid->playPosition.barFrames() * col).count()});
        return t;
    }
    // Compares the captured output from `from` to `to` with the tiles at the timeline frames
    // `timelineAt(output frame)`; a negative timeline frame means silence.
    void expectMix(int64_t from, int64_t to, const std::function<int64_t(int64_t)>& timelineAt) {
        int bad = 0;
        ASSERT_LE(to, capturedFrames());
        for (int64_t i = from; i < to && bad < 5; ++i) {
            const int64_t t = timelineAt(i);
            for (int c = 0; c < 2; ++c) {
                const float want = t < 0 ? 0.f : vz::audiotest::reference(ref, t, c);
                const float got = out[static_cast<size_t>(i * 2 + c)];
                if (std::fabs(got - want) > 1e-6f) {
                    ADD_FAILURE() << "output " << i << " (timeline " << t << ") ch " << c << ": " << got
                                  << " want " << want;
                    ++bad;
                }
            }
        }
    }
};

TEST_F(TransportSoundTest, GridSoundsAsTheSumOfItsLoopsAtTheirColumns) {
    ASSERT_NE(grid->playPosition.barFrames().count() % kFramesPerTick, 0);
    noiseTile(0, 0, 80000, 2, 1);
    noiseTile(1, 3, 60000, 2, 2);   // starts at frame 54419, inside a block
    noiseTile(2, 14, 30000, 1, 3);  // mono, in the voice row
    noiseTile(3, 7, 50000, 2, 4);   // overlaps the tile of row 3
    noiseTile(1, 9, 1000, 2, 5);    // short, starting with the row-3 tile
    playAndWait();
    const int64_t end = (grid->playPosition.barFrames() * 3).count() + 50000;
    EXPECT_EQ(director->durationFrames(), Frames(end));
    tickUntilStopped(400);
    tick(2);
    expectMix(playStart, capturedFrames(),
              [&](int64_t i) { return i - playStart < end ? i - playStart : -1; });
    EXPECT_EQ(capturedFrames() - playStart, (end / kFramesPerTick + 1 + 3) * kFramesPerTick);
}

TEST_F(TransportSoundTest, LoopWrapsAtTheEndOfTheLastLoopSampleExact) {
    noiseTile(0, 2, 40000, 2, 6);
    noiseTile(1, 5, 20000, 2, 7);  // the timeline ends at 54419 + 20000, inside a block
    const int64_t len = grid->playPosition.barFrames().count() + 20000;
    grid->transport.setDirectorLoop(true);
    playAndWait();
    tick(300);  // about 3 wraps
    EXPECT_TRUE(director->isPlaying());
    expectMix(playStart, capturedFrames(), [&](int64_t i) { return (i - playStart) % len; });
}

TEST_F(TransportSoundTest, SeekWhilePlayingJumpsAtTheNextBlock) {
    noiseTile(0, 0, 300000, 2, 8);
    noiseTile(4, 1, 100000, 2, 9);
    playAndWait();
    tick(40);
    const int64_t seekAt = capturedFrames();
    grid->transport.seekToCol(4);
    EXPECT_NEAR(markerX(), xOfBars(4), 1e-4);
    tick(60);
    const int64_t col4 = (grid->playPosition.barFrames() * 4).count();
    expectMix(playStart, capturedFrames(),
              [&](int64_t i) { return i < seekAt ? i - playStart : col4 + (i - seekAt); });
    // The follow goes on from there (it reads the time before each frame's block is pulled).
    EXPECT_NEAR(markerX(), xOfBars(4 + 59.0 * 735 / grid->playPosition.barFrames().count()), 1e-3);
}

TEST_F(TransportSoundTest, PlayPauseAndPlayResumesAtTheSameSample) {
    noiseTile(0, 0, 200000, 2, 10);
    noiseTile(2, 6, 80000, 2, 11);
    playAndWait();
    tick(40);
    grid->transport.PlayOrPause(false);  // pause
    const int64_t pausedAt = capturedFrames();
    const int64_t heard = pausedAt - playStart;
    EXPECT_EQ(grid->playPosition.indicatorPlayerFrames(),
              Frames(heard));  // the marker shows where the sound stopped
    tick(25);
    const int64_t resumedAt = capturedFrames();
    grid->transport.PlayOrPause(false);  // play
    EXPECT_TRUE(director->isPlaying());
    tick(60);
    expectMix(playStart, capturedFrames(), [&](int64_t i) {
        if (i < pausedAt) return i - playStart;
        if (i < resumedAt) return int64_t{-1};
        return heard + (i - resumedAt);
    });
}

TEST_F(TransportSoundTest, DropWhilePlayingIsHeardAndPlaybackGoesOnWithoutAJump) {
    noiseTile(0, 0, 300000, 2, 12);
    playAndWait();
    tick(10);
    // A tile dropped at column 3 while playing: the rebuild runs while the old timeline plays.
    noiseTile(3, 4, 40000, 2, 13);
    grid->transport.PlayOrPause(false);
    EXPECT_FALSE(grid->transport.isBuildingTimeline());
    EXPECT_EQ(director->timeline()->clipCount(), 2u);
    tick(120);
    expectMix(playStart, capturedFrames(), [&](int64_t i) { return i - playStart; });
}

}  // namespace
}  // namespace editortest
