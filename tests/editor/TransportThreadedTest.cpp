// The transport with the mixer on a real audio thread (SDL's dummy driver: a callback thread at
// real-time pace, no sound card): builds, seeks, loop toggles, pause and stop while blocks are
// being mixed. Checks states, not timings; it is there for the thread sanitizer.
#include <chrono>
#include <thread>

#include "AudioGridFixture.h"
#include "editor/transport/PlayPauseButtonMB.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioTestKit.h"
#include "platform/audio/Timeline.h"
#include "platform/audio/sdl/SdlAudioDevice.h"

namespace editortest {
namespace {

struct TransportThreadedTest : EditorFixture {
    std::unique_ptr<AudioEngine> engine;
    Director* director = nullptr;

    void SetUp() override {
        EditorFixture::SetUp();
        engine = std::make_unique<AudioEngine>(std::make_unique<SdlAudioDevice>());
        engine->start();  // without any driver a silent clock keeps the time just the same
        director = AudioGridFixture::wire(*grid, *engine);
    }
    void TearDown() override {
        grid->transport.myDirector = nullptr;
        EditorFixture::TearDown();
        engine->stop();
        engine.reset();
    }
    // Frames at about 60 per second until `done` holds (bounded by the wall clock).
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            engine->poll();
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return false;
    }
};

TEST_F(TransportThreadedTest, BuildSeekLoopPauseAndStopWhileTheCallbackMixes) {
    grid->playPosition.setPackBarLength(500);
    for (int r = 0; r < 15; ++r) {
        Tile* t = place("pk_one", r % 5, r);
        t->audioPattern()->audioClip = vz::audiotest::noiseClip(3 * 44100, 2, r + 1, 500);
    }
    grid->transport.PlayOrPause(false);
    ASSERT_TRUE(runUntil([&] { return director->isPlaying() && director->time() > 0.05; }));
    EXPECT_EQ(director->timeline()->clipCount(), 15u);

    grid->transport.seekToCol(3);
    ASSERT_TRUE(runUntil([&] { return director->time() > 1.55; }));  // bar 3 of 0.5 s, and on

    grid->transport.toggleDirectorLoop();  // rebuilds while playing
    ASSERT_TRUE(runUntil([&] { return !grid->transport.isBuildingTimeline(); }));
    EXPECT_TRUE(director->isPlaying());
    EXPECT_EQ(director->wrapMode(), Director::WrapMode::Loop);

    place("pk_two", 20, 2);  // an edit, heard after the rebuild at the next play
    grid->transport.PlayOrPause(false);
    ASSERT_TRUE(runUntil([&] { return !grid->transport.isBuildingTimeline() && director->isPlaying(); }));
    EXPECT_EQ(director->timeline()->clipCount(), 16u);

    grid->transport.PlayOrPause(false);  // pause
    EXPECT_FALSE(director->isPlaying());
    const Frames pausedAt = grid->playPosition.indicatorPlayerFrames();
    ASSERT_TRUE(runUntil([&] { return true; }));
    grid->transport.PlayOrPause(false);
    EXPECT_TRUE(director->isPlaying());
    EXPECT_GE(director->timeFrames(), pausedAt);

    grid->transport.Stop();
    ASSERT_TRUE(runUntil([&] { return director->state() == Director::State::Stopped; }));
    EXPECT_EQ(director->timeFrames(), Frames(0));
    EXPECT_TRUE(grid->playPosition.isIndicatorAtStartPos());
}

}  // namespace
}  // namespace editortest
