#include "TransportFixture.h"
#include "appcore/BusyLocker.h"
#include "platform/audio/Timeline.h"

namespace editortest {
namespace {

// The grid with a real timeline player on the headless audio device, pulled every frame.
struct TransportTest : TransportFixture {};

TEST_F(TransportTest, FirstPlayBuildsTheTimelineAndPlaysInTheFrameOfThePress) {
    place("pk_four", 2, 0);
    place("pk_one", 7, 5);
    grid->transport.PlayOrPause(false);
    EXPECT_TRUE(director->isPlaying());
    EXPECT_FALSE(vz::BusyLocker::isBusy());  // the build's lock opened in the frame it closed
    ASSERT_TRUE(director->hasTimeline());
    EXPECT_EQ(director->timeline()->trackCount(), 15);
    EXPECT_EQ(director->timeline()->clipCount(), 2u);
    EXPECT_EQ(director->timeline()->clips(0)[0].start, Frames::fromSeconds(4.0));
    EXPECT_FALSE(cp->trackListWasChanged());
    EXPECT_EQ(grid->transport.maxPatternsCountInCompositionAtThisPackVisit, 2);
    // Play again pauses, and again resumes without a rebuild.
    grid->transport.PlayOrPause(false);
    EXPECT_FALSE(director->isPlaying());
    grid->transport.PlayOrPause(false);
    EXPECT_TRUE(director->isPlaying());
}

TEST_F(TransportTest, TapWhilePlayingNeitherPressesNorOpensThePopup) {
    Tile* t = place("pk_one", 3, 10);
    playAndWait();
    ASSERT_TRUE(grid->transport.isPlaying());
    down(0, screenOfCell(3, 10));
    tick(3);
    up(0, screenOfCell(3, 10));
    tick();
    EXPECT_FALSE(t->pressTween().valid());
    EXPECT_EQ(grid->tilePopup.uiPatternPopup(), nullptr);
}

TEST_F(TransportTest, DropWhilePlayingIsHeardAtOnce) {
    place("pk_one", 0, 0);
    playAndWait();
    tick(10);
    const Vec2 start = screenOfCell(4, 6);
    Tile* t = dragFromPalette(0, "pk_two", start);
    const Vec2 target = fingerForPaletteTile("pk_two", 5, 9);
    for (int i = 1; i <= 5; ++i) {
        move(0, start + (target - start) * (i / 5.f));
        tick();
    }
    up(0, target);
    tick();
    EXPECT_EQ(grid->presenterAt({5, 9, 0}), t);
    // No new play call is made: the running player gets up to 60 frames to take over a timeline
    // with the second clip.
    for (int i = 0; i < 60 && director->timeline()->clipCount() < 2; ++i) tick();
    EXPECT_EQ(director->timeline()->clipCount(), 2u);
    EXPECT_TRUE(director->isPlaying());
}

TEST_F(TransportTest, DraggingTheViewDuringPlaybackScrubsOnRelease) {
    place("pk_four", 30, 3);  // the timeline lasts 68 s
    playAndWait();
    const Vec2 p = screenOfCell(4, 10);
    down(0, p);
    tick();
    glide(0, p, p + Vec2{-480, 0}, 10);  // the view moves 4 units right
    const float t = grid->playPosition.indicatorTimePos;
    EXPECT_GT(t, 0);
    up(0, p + Vec2{-480, 0});
    tick();
    EXPECT_NEAR(director->time(), t, 0.02);
    EXPECT_TRUE(director->isPlaying());
}

TEST_F(TransportTest, DraggingTheViewNearTheStartDuringPlaybackScrubsOnRelease) {
    place("pk_four", 30, 3);
    playAndWait();
    tick(5);
    // In the first columns the view cannot go further left: the marker runs ahead of the view.
    const Vec2 p = screenOfCell(4, 10);
    down(0, p);
    tick();
    glide(0, p, p + Vec2{-240, 0}, 10);
    const float x = markerX();
    const double barsThere = grid->playPosition.getIndicatorTimeFromPos(x) * 1000.0 / kBarMs;
    EXPECT_GT(barsThere, 2.0);  // moved with the drag, not held back at the player's time
    up(0, p + Vec2{-240, 0});
    tick();
    EXPECT_NEAR(director->time(), grid->playPosition.getIndicatorTimeFromPos(x), 0.05);
    EXPECT_TRUE(director->isPlaying());
}

TEST_F(TransportTest, RemovingATileThroughThePopupWhilePlayingIsNotHeardAnyMore) {
    place("pk_one", 0, 0);
    Tile* t = place("pk_two", 4, 0);
    tap(0, screenOfCell(4, 0));
    ASSERT_NE(grid->tilePopup.patternPopup, nullptr);
    EXPECT_EQ(grid->tilePopup.patternPopup->presenter(), t);
    playAndWait();
    EXPECT_EQ(director->timeline()->clipCount(), 2u);
    grid->tilePopup.removePattern();
    for (int i = 0; i < 60 && director->timeline()->clipCount() != 1u; ++i) tick();
    EXPECT_EQ(director->timeline()->clipCount(), 1u);
    EXPECT_TRUE(director->isPlaying());
    EXPECT_EQ(cellsOfComposition(), 1);
}

TEST_F(TransportTest, ClearConfirmationPausesFirst) {
    place("pk_one", 0, 0);
    playAndWait();
    grid->tilePopup.confirmClearTrackList();
    EXPECT_FALSE(director->isPlaying());
    tick(20);
    EXPECT_TRUE(s.clearPopupView->isVisible());
}

}  // namespace
}  // namespace editortest
