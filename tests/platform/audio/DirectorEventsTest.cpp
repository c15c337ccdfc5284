// Director state and events as the transport sees them from the main thread.
#include "platform/audio/AudioTestKit.h"
#include "platform/audio/Timeline.h"
#include "platform/core/Log.h"

using namespace vz::audiotest;

namespace {

// Gives each test a director with a single 10000-frame clip and a log of the events it raised,
// together with the time a handler saw.
class DirectorEventsTest : public EngineTest {
protected:
    void SetUp() override {
        director = engine->createDirector("grid");
        timeline = std::make_shared<Timeline>();
        timeline->addTrack();
        timeline->addClipAtFrame(0, noiseClip(10000, 2, 7), Frames(0));
        ASSERT_TRUE(director->setTimeline(timeline));
        // The time is read inside the handler, so the log shows the position at the moment the
        // event is raised and not when the command was given.
        for (auto e : {Director::Event::Played, Director::Event::Paused, Director::Event::Stopped})
            director->addHandler(e, [this, e](Director& d) { log.push_back({e, d.timeFrames().count()}); });
    }

    // Returns the log and leaves it empty, so a later call reports new events only.
    std::vector<std::pair<Director::Event, int64_t>> takeLog() { return std::exchange(log, {}); }

    Director* director = nullptr;
    std::shared_ptr<Timeline> timeline;
    std::vector<std::pair<Director::Event, int64_t>> log;
};

using E = Director::Event;

TEST_F(DirectorEventsTest, EventsAreRaisedByPollInOrderAndOnlyOnChange) {
    director->play();
    // Already playing, so this adds no second Played event.
    director->play();
    EXPECT_TRUE(director->isPlaying());  // at once
    EXPECT_TRUE(log.empty());            // events wait for the poll
    // pull() polls after its block, and that is where the first Played event is raised.
    pull(735);
    director->pause();
    director->pause();
    director->play();
    director->stop();
    director->stop();
    // One poll delivers Paused, Played and Stopped in the order of the calls; the repeated pause
    // and stop add nothing. With the earlier Played that makes four.
    engine->poll();
    auto got = takeLog();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].first, E::Played);
    EXPECT_EQ(got[1].first, E::Paused);
    EXPECT_EQ(got[2].first, E::Played);
    EXPECT_EQ(got[3].first, E::Stopped);
    // Playback had reached frame 735, but stop rewinds before the handler runs.
    EXPECT_EQ(got[3].second, 0);
    EXPECT_EQ(director->state(), Director::State::Stopped);
}

TEST_F(DirectorEventsTest, TheEndHoldsAtTheDurationUntilThePollThatRaisesStopped) {
    director->setTimeFrames(Frames(9000));
    director->play();
    // Uses render() because pull() would poll and hide the state in between. 9000 + 1500 would be
    // 10500, so the time has to be held at 10000.
    device->render(1500);  // reaches 10000 inside this block
    // Before the poll: still "playing" to the main thread, time held at the end.
    EXPECT_EQ(director->state(), Director::State::Playing);
    EXPECT_EQ(director->timeFrames(), Frames(10000));
    engine->poll();
    auto got = takeLog();
    // No poll has run since play(), so this one raises both Played and Stopped.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].first, E::Stopped);
    EXPECT_EQ(director->state(), Director::State::Stopped);
    EXPECT_EQ(director->timeFrames(), Frames(0));
}

TEST_F(DirectorEventsTest, AStoppedHandlerMaySeekAndTheSeekSticks) {
    // As the grid does: on stopped, rest at a column boundary.
    director->addHandler(E::Stopped, [](Director& d) { d.setTimeFrames(Frames(10000)); });
    director->setTimeFrames(Frames(9500));
    director->play();
    // Two blocks of 735. The first passes the end, since 9500 + 735 = 10235, and its poll runs the
    // handler that seeks. The second block must not undo that seek.
    pull(1470);
    EXPECT_EQ(director->state(), Director::State::Stopped);
    EXPECT_EQ(director->timeFrames(), Frames(10000));
    pull(735);
    EXPECT_EQ(director->timeFrames(), Frames(10000));
}

TEST_F(DirectorEventsTest, ReplayAfterTheEndBeforeThePollIsNotStopped) {
    director->setTimeFrames(Frames(9500));
    director->play();
    // Rendered without a poll, so the main thread still believes that the first run is playing.
    device->render(735);  // ends
    director->setTimeFrames(Frames(0));
    // Without the pause, play() would find the director already playing and change nothing. The
    // pause turns it into a real new start.
    director->pause();
    director->play();  // a new run, asked for before the end was noticed
    // This poll comes after the old run's end and the new play. The end belongs to the earlier run
    // and must not stop the later one.
    engine->poll();
    EXPECT_EQ(director->state(), Director::State::Playing);
    pull(735);
    EXPECT_EQ(director->state(), Director::State::Playing);
    EXPECT_EQ(director->timeFrames(), Frames(735));
}

TEST_F(DirectorEventsTest, LoopingNeverStopsAndPlayWithoutATimelineFails) {
    director->setWrapMode(Director::WrapMode::Loop);
    director->play();
    pull(35000);
    EXPECT_EQ(director->state(), Director::State::Playing);
    // Three full passes of 10000 frames and 5000 frames of a fourth.
    EXPECT_EQ(director->timeFrames(), Frames(35000 % 10000));

    Log::setEcho(false);
    Director* empty = engine->createDirector("empty");
    EXPECT_FALSE(empty->play());
    EXPECT_EQ(empty->state(), Director::State::Stopped);
    Log::setEcho(true);
}

TEST_F(DirectorEventsTest, RemovedHandlersAreNotCalled) {
    int calls = 0;
    Connection handler = director->connect(E::Played, [&](Director&) { ++calls; });
    director->play();
    engine->poll();
    handler.reset();
    director->pause();
    director->play();
    engine->poll();
    EXPECT_EQ(calls, 1);
}

TEST_F(DirectorEventsTest, EmptyTimelinesEndAtOnceOrLoopInSilence) {
    auto empty = std::make_shared<Timeline>();
    empty->addTrack();
    director->setTimeline(empty);
    EXPECT_EQ(director->durationFrames(), Frames(0));
    director->play();
    pull(735);
    EXPECT_EQ(director->state(), Director::State::Stopped);

    director->setWrapMode(Director::WrapMode::Loop);
    // A loop of zero frames can make no progress, so the block must be filled with silence instead
    // of wrapping forever.
    director->play();
    auto out = pull(735);
    EXPECT_EQ(director->state(), Director::State::Playing);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(DirectorEventsTest, WithoutAPullingDeviceCommandsStillTakeEffect) {
    // With the device stopped no block is rendered to apply queued commands, so poll() has to do
    // it.
    engine->stop();
    director->setTimeFrames(Frames(1234));
    engine->poll();
    EXPECT_EQ(director->timeFrames(), Frames(1234));
    director->play();
    engine->poll();
    EXPECT_EQ(director->timeFrames(), Frames(1234));  // nobody pulls: time stands still
    EXPECT_EQ(engine->retiredCount(), 0u);
}

}  // namespace
