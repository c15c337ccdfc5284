#include <cmath>
#include <functional>

#include "TransportFixture.h"
#include "editor/transport/IndicatorPositionTime.h"
#include "platform/audio/Timeline.h"
#include "platform/render/UIText.h"
#include "platform/services/Engine.h"

namespace editortest {
namespace {

struct TransportFlowTest : TransportFixture {};

TEST_F(TransportFlowTest, EmptyGridPlaysAllBarsThenRestsAtTheRightEdge) {
    grid->playPosition.setPackBarLength(100);  // 149 bars of 0.1 s: 894 frames
    EXPECT_EQ(playAndWait(), 0);               // built and playing in the frame of the press
    EXPECT_FALSE(vz::BusyLocker::isBusy());
    EXPECT_EQ(director->durationFrames(), bars(149));
    tick();
    EXPECT_TRUE(showsPause());
    // 894 blocks in all (the first rendered above), one more to notice the end, one to stop.
    EXPECT_EQ(tickUntilStopped(1000), 895);
    EXPECT_EQ(director->timeFrames(), bars(149));
    EXPECT_NEAR(markerX(), grid->gridTR_pos.x, 1e-3);
    EXPECT_NEAR(grid->playPosition.indicatorTimePos, 14.9f, 1e-3);
    EXPECT_TRUE(showsPlay());
    // Play once the song has ended (looping off) starts it again from the beginning.
    grid->transport.PlayOrPause(false);
    EXPECT_NEAR(markerX(), x0(), 1e-4);
    tick(3);
    EXPECT_TRUE(director->isPlaying());
    EXPECT_LT(director->timeFrames(), Frames(735 * 4));
    EXPECT_LT(markerX(), xOfBars(1));
}

TEST_F(TransportFlowTest, PlayAfterTheEndRestartsAlsoWhenAnEditWaitsForARebuild) {
    place("pk_one", 0, 2);
    playAndWait();
    tickUntilStopped(1000);
    ASSERT_FALSE(director->isPlaying());
    ASSERT_EQ(grid->playPosition.indicatorPlayerFrames(), bars(1));
    place("pk_one", 1, 3);  // the grid changed: the next play builds first, then plays
    grid->transport.PlayOrPause(false);
    for (int i = 0; i < 100 && !director->isPlaying(); ++i) tick();
    ASSERT_TRUE(director->isPlaying());
    EXPECT_EQ(director->durationFrames(), bars(2));
    EXPECT_GE(director->timeFrames(), bars(1));  // the song is longer now: it goes on from bar 1
    // With looping on, the end never stops it: nothing to restart.
    tickUntilStopped(1000);
    grid->transport.setDirectorLoop(true);
    grid->transport.PlayOrPause(false);
    tick(2);
    EXPECT_TRUE(director->isPlaying());
}

TEST_F(TransportFlowTest, EmptyGridLoopsWithLoopingOn) {
    grid->playPosition.setPackBarLength(100);
    grid->transport.setDirectorLoop(true);
    EXPECT_TRUE(loop->state);
    playAndWait();
    tick(894 + 60);
    EXPECT_TRUE(director->isPlaying());
    EXPECT_EQ(director->timeFrames(), Frames((894LL + 60) * 735 % bars(149).count()));
    EXPECT_LT(markerX(), xOfBars(20));
}

TEST_F(TransportFlowTest, FourBarTileAtColumnTwoStopsAfterSixBarsAtTheBoundary) {
    place("pk_four", 2, 4);
    playAndWait();
    EXPECT_EQ(director->durationFrames(), bars(6));
    // 12 s are 720 blocks of 735 frames, the first rendered by the next frame; an end on a block
    // boundary is noticed by the next block, and the frame after that stops.
    EXPECT_EQ(tickUntilStopped(1000), 722);
    EXPECT_EQ(director->timeFrames(), bars(6));
    EXPECT_NEAR(markerX(), xOfBars(6), 1e-4);
    EXPECT_EQ(grid->playPosition.getIndicatorCol(), 6);
    EXPECT_TRUE(showsPlay());
    // Resting there, the camera shows the marker.
    EXPECT_NEAR(camPos().x, grid->camera.getCameraClampedPosition({markerX(), 0, 0}).x, 1e-4);
}

TEST_F(TransportFlowTest, ColumnsOfThePlayPosition) {
    struct Case {
        double bars;
        int col, nearest, rightSide;
    } cases[] = {
        {0, 0, 0, 0},        {2, 2, 2, 2},           {2.000004, 2, 2, 2},  // a hair past a boundary is on it
        {2.0001, 2, 2, 3},   {2.5, 2, 2, 3},         {2.6, 2, 3, 3},       {3.5, 3, 4, 4},
        {2.99, 2, 3, 3},     {148.5, 148, 148, 149}, {134, 134, 134, 134}, {134.000004, 134, 134, 134},
        {97.99, 97, 98, 98},  // late in the grid too
    };
    for (const Case& c : cases) {
        const Frames at(std::llround(c.bars * static_cast<double>(grid->playPosition.barFrames().count())));
        director->setTimeFrames(at);
        grid->playPosition.moveIndicatorToTimePosition();
        EXPECT_EQ(grid->playPosition.getIndicatorCol(), c.col) << c.bars;
        EXPECT_EQ(grid->playPosition.getIndicatorNearestCol(), c.nearest) << c.bars;
        EXPECT_EQ(grid->playPosition.getIndicatorToRightSideCol(), c.rightSide) << c.bars;
    }
}

TEST_F(TransportFlowTest, RestPositionLateInTheGridStaysAtTheLastLoopsEnd) {
    place("pk_four", 130, 4);  // ends at bar 134
    grid->transport.seekToCol(130);
    // Each later press starts the ended song from the beginning and comes to the same rest.
    for (int press = 0; press < 3; ++press) {
        playAndWait();
        if (press > 0) {
            EXPECT_LT(director->timeFrames(), bars(1)) << "press " << press;
        }
        tickUntilStopped(20000);
        tick(2);
        EXPECT_EQ(director->timeFrames(), bars(134)) << "press " << press;
        EXPECT_EQ(grid->playPosition.getIndicatorToRightSideCol(), 134) << "press " << press;
    }
}

TEST_F(TransportFlowTest, PlayAfterAnEditWhilePausedRebuildsThenPlaysFromThePlayPosition) {
    place("pk_one", 0, 0);
    playAndWait();
    tick(30);
    grid->transport.PlayOrPause(false);  // pause
    EXPECT_FALSE(director->isPlaying());
    const Frames pausedAt = director->timeFrames();
    EXPECT_EQ(pausedAt, Frames(30 * 735));
    tick(5);
    EXPECT_TRUE(showsPlay());

    // The edit while paused is not heard until the next play.
    place("pk_two", 4, 2);
    EXPECT_TRUE(cp->trackListWasChanged());
    tick(10);
    EXPECT_EQ(director->timeline()->clipCount(), 1u);
    EXPECT_FALSE(vz::BusyLocker::isBusy());

    grid->transport.PlayOrPause(false);
    // Built and playing at once, the screen unlocked again in the same frame.
    EXPECT_TRUE(director->isPlaying());
    EXPECT_FALSE(vz::BusyLocker::isBusy());
    EXPECT_FALSE(grid->transport.isBuildingTimeline());
    tick();
    EXPECT_EQ(director->timeline()->clipCount(), 2u);
    EXPECT_EQ(director->timeline()->clips(2)[0].start, bars(4));
    EXPECT_FALSE(cp->trackListWasChanged());
    // It went on from where it was paused (plus the frame just rendered).
    EXPECT_EQ(director->timeFrames(), pausedAt + Frames(735));
}

TEST_F(TransportFlowTest, LoopToggleDuringPlaybackRebuildsAndGoesOnFromTheSamePlace) {
    place("pk_one", 0, 0);  // a 2 s timeline
    playAndWait();
    tick(30);
    const Frames atToggle = director->timeFrames();
    loop->selfButton->click();
    EXPECT_EQ(director->wrapMode(), Director::WrapMode::Loop);
    EXPECT_TRUE(loop->state);
    EXPECT_TRUE(grid->transport.preRecordLoopState);
    EXPECT_FALSE(grid->transport.isBuildingTimeline());  // rebuilt at once
    int frames = 0;
    while (grid->transport.isBuildingTimeline() && frames < 100) {
        tick();
        ++frames;
    }
    // Played on through the rebuild, without a jump back.
    EXPECT_TRUE(director->isPlaying());
    EXPECT_EQ(director->timeFrames(), atToggle + Frames(frames * 735LL));
    tick(120);  // past the 2 s end: it wrapped
    EXPECT_TRUE(director->isPlaying());
    EXPECT_EQ(director->timeFrames(), Frames((atToggle.count() + (frames + 120) * 735LL) % bars(1).count()));

    // Off again: it ends at the end of the last clip, and the setting stays off.
    loop->selfButton->click();
    EXPECT_FALSE(loop->state);
    EXPECT_LT(tickUntilStopped(400), 400);
    EXPECT_EQ(director->wrapMode(), Director::WrapMode::None);
    EXPECT_FALSE(loop->state);
    EXPECT_EQ(director->timeFrames(), bars(1));
}

TEST_F(TransportFlowTest, AnEditInTheFrameAfterABuildIsBuiltToo) {
    place("pk_one", 0, 0);
    playAndWait();
    place("pk_two", 3, 1);  // dropped while playing, as the grid does it
    grid->transport.PlayOrPause(false);
    for (int i = 0; i < 100 && grid->transport.isBuildingTimeline(); ++i) tick();
    tick();
    place("pk_two", 6, 2);
    grid->transport.PlayOrPause(false);
    EXPECT_EQ(director->timeline()->clipCount(), 3u);
    EXPECT_TRUE(director->isPlaying());
}

TEST_F(TransportFlowTest, AnEditWhileThePlayWaitsItsFrameIsBuiltToo) {
    place("pk_one", 0, 0);
    playAndWait();
    place("pk_two", 3, 1);
    grid->transport.PlayOrPause(false);  // built and playing; its routine waits one frame
    place("pk_two", 6, 2);               // before that frame
    grid->transport.PlayOrPause(false);
    tick(2);
    EXPECT_EQ(director->timeline()->clipCount(), 3u);
    EXPECT_FALSE(cp->trackListWasChanged());
    EXPECT_TRUE(director->isPlaying());
}

TEST_F(TransportFlowTest, LoopToggleDuringAVoiceRecordingDoesNothing) {
    place("pk_one", 0, 0);
    playAndWait();
    bool recording = true;
    grid->voiceRow.isVoiceRecording = [&] { return recording; };
    grid->voiceRow.stopVoiceRecording = [&] { recording = false; };
    loop->selfButton->click();
    EXPECT_EQ(director->wrapMode(), Director::WrapMode::None);
    EXPECT_FALSE(loop->state);
    EXPECT_FALSE(grid->transport.isBuildingTimeline());
    EXPECT_TRUE(director->isPlaying());
    grid->voiceRow.isVoiceRecording = nullptr;
    grid->voiceRow.stopVoiceRecording = nullptr;
}

TEST_F(TransportFlowTest, StopPutsMarkerReadOutAndCameraBackAtTheStart) {
    Node* readOut = Node::createUI("IndicatorPositionTime", s.canvas);
    auto* text = readOut->addComponent<UIText>();
    readOut->addComponent<tl::IndicatorPositionTime>();
    place("pk_four", 30, 3);  // 68 s
    playAndWait();
    tick(600);
    EXPECT_GT(markerX(), xOfBars(4.9));
    EXPECT_NEAR(camPos().x, markerX(), 1e-4);  // the camera follows the marker
    EXPECT_NE(text->text, "00:00");

    grid->transport.Stop();
    EXPECT_FALSE(director->isPlaying());
    EXPECT_EQ(director->timeFrames(), Frames(0));
    EXPECT_TRUE(grid->playPosition.isIndicatorAtStartPos());
    EXPECT_EQ(grid->playPosition.indicatorTimePos, 0);
    EXPECT_FLOAT_EQ(camPos().x, grid->camera.cameraTL.x);
    tick(3);
    EXPECT_EQ(text->text, "00:00");
    EXPECT_TRUE(
        grid->playPosition.isIndicatorAtStartPos());  // the stopped handler does not seek from the start
    EXPECT_TRUE(showsPlay());
    // And plays from the start again.
    playAndWait();
    tick();
    EXPECT_EQ(director->timeFrames(), Frames(735));
}

// The stop's event is raised at the next poll, after a play pressed in the same frame: the play,
// the last thing asked for, goes on, from the start, with the pause image; whether it plays what
// was built or builds first. A stop alone still stops.
TEST_F(TransportFlowTest, PlayRightAfterAStopInTheSameFrameGoesOn) {
    place("pk_four", 30, 3);
    for (bool editBetween : {false, true}) {
        SCOPED_TRACE(editBetween ? "with an edit waiting for a rebuild" : "with the timeline built");
        if (director->isPlaying()) grid->transport.Pause();
        tick();
        playAndWait();
        tick(120);
        ASSERT_TRUE(director->isPlaying());
        grid->transport.Stop();
        if (editBetween) place("pk_one", 5, 1);
        pp->myButton->click();
        tick(3);
        EXPECT_TRUE(director->isPlaying());
        EXPECT_TRUE(showsPause());
        EXPECT_GT(director->timeFrames(), Frames(0));
        EXPECT_LE(director->timeFrames(), Frames(735 * 3));
        EXPECT_GT(markerX(), x0());
    }
    grid->transport.Stop();
    tick(3);
    EXPECT_FALSE(director->isPlaying());
    EXPECT_TRUE(showsPlay());
    EXPECT_TRUE(grid->playPosition.isIndicatorAtStartPos());
}

TEST_F(TransportFlowTest, PlayPauseButtonFollowsThePlayerEvents) {
    place("pk_one", 0, 0);
    pp->myButton->click();
    for (int i = 0; i < 40 && !director->isPlaying(); ++i) tick();
    tick();
    EXPECT_TRUE(showsPause());
    pp->myButton->click();
    tick();
    EXPECT_TRUE(showsPlay());
    pp->myButton->click();
    tick();
    EXPECT_TRUE(showsPause());
}

TEST_F(TransportFlowTest, GoingToTheBackgroundPausesAndNothingResumes) {
    place("pk_four", 0, 0);
    playAndWait();
    tick(10);
    cp->trackListWasChanged(true);  // a change waiting for the next play's rebuild
    Engine::instance().sendToBackground();
    EXPECT_FALSE(director->isPlaying());
    tick(30);
    Engine::instance().returnFromBackground();
    tick(30);
    EXPECT_FALSE(director->isPlaying());
    EXPECT_FALSE(grid->transport.isBuildingTimeline());
    EXPECT_TRUE(showsPlay());
    // Paused (not playing) in the background: nothing to do.
    Engine::instance().sendToBackground();
    Engine::instance().returnFromBackground();
    EXPECT_FALSE(director->isPlaying());
}

TEST_F(TransportFlowTest, RecordingFormLeavesTheVoiceRowOutAndSpansTheGrid) {
    grid->playPosition.setPackBarLength(100);
    Tile* voice14 = place("pk_one", 5, 14);
    voice14->audioPattern()->patternMark = "VOICE";
    Tile* pack14 = place("pk_two", 10, 14);
    Tile* voice3 = place("pk_one", 7, 3);
    voice3->audioPattern()->patternMark = "VOICE";
    place("pk_one", 0, 0);
    grid->transport.setDirectorLoop(true);

    auto& sched = RoutineScheduler::main();
    const RoutineId id = sched.start(nullptr, grid->transport.regenarateTimelineRoutine(true));
    EXPECT_FALSE(sched.isRunning(id));  // done within the frame it started in
    EXPECT_FALSE(vz::BusyLocker::isBusy());
    const auto& t = *director->timeline();
    ASSERT_EQ(t.clips(14).size(), 1u);
    EXPECT_EQ(t.clips(14)[0].clip, pack14->audioPattern()->audioClip);
    EXPECT_EQ(t.clips(14)[0].start, bars(10));
    ASSERT_EQ(t.clips(3).size(), 1u);  // voice tiles outside the voice row are heard
    EXPECT_EQ(t.clips(3)[0].start, bars(7));
    EXPECT_EQ(director->durationFrames(), bars(149));  // the whole grid, though the tiles end early
    EXPECT_EQ(director->wrapMode(), Director::WrapMode::None);
    EXPECT_FALSE(loop->state);
    EXPECT_TRUE(grid->transport.preRecordLoopState);
    EXPECT_FALSE(cp->trackListWasChanged());

    // Recording to the end of the grid: the stop brings the loop setting back.
    director->play();
    EXPECT_EQ(tickUntilStopped(1000), 896);
    EXPECT_NEAR(markerX(), grid->gridTR_pos.x, 1e-3);
    EXPECT_EQ(director->wrapMode(), Director::WrapMode::Loop);
    EXPECT_TRUE(loop->state);

    // The plain form hears the voice row again and ends with its last clip.
    EXPECT_EQ(DbFixture::framesToFinish(grid->transport.regenarateTimelineRoutine(false)), 0);
    EXPECT_EQ(director->timeline()->clips(14).size(), 2u);
    EXPECT_EQ(director->durationFrames(), bars(50));  // the 4 s tile at bar 10 ends last
}

TEST_F(TransportFlowTest, InitPackRelatedThingsWaitsForThePackContent) {
    pack.pack = nullptr;
    const RoutineId id =
        RoutineScheduler::main().start(nullptr, grid->playPosition.initPackRelatedThingsRoutine());
    tick(5);
    EXPECT_TRUE(RoutineScheduler::main().isRunning(id));
    auto content = std::make_shared<Packs::PatternsPackSO>();
    content->barLength = 1500;
    pack.pack = content;
    tick(2);  // looks, waits a frame, then sets
    EXPECT_FALSE(RoutineScheduler::main().isRunning(id));
    EXPECT_FLOAT_EQ(grid->playPosition.totalTrackListLengthSeconds, 149 * 1.5f);
    EXPECT_FLOAT_EQ(grid->playPosition.onePercentTimeSeconds, 149 * 1.5f / 100);
    pack.pack = nullptr;
}

TEST_F(TransportFlowTest, PlayXRebuildsAndPlaysAtTheGivenSpeed) {
    place("pk_one", 0, 0);
    playAndWait();
    grid->transport.PlayOrPause(false);
    grid->transport.PlayX(2);
    EXPECT_TRUE(director->isPlaying());
    const Frames before = director->timeFrames();
    tick(10);
    EXPECT_EQ(director->timeFrames(), before + Frames(2 * 10 * 735));
    grid->transport.PlayX(1);
}

}  // namespace
}  // namespace editortest
