// The SDL output on SDL's dummy driver (real callback thread, no sound card), and the silent
// fallback when no driver opens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Timeline.h"
#include "platform/audio/sdl/SdlAudioDevice.h"
#include "platform/core/Log.h"

using namespace vz::platform;

namespace {

// Changes a process-wide environment variable, so the fixture has to put it back for the tests
// that follow.
class SdlAudioDeviceTest : public ::testing::Test {
protected:
    // Call once per test and before the engine starts, since SDL reads the variable when its audio
    // opens. A second call would save the first call's driver as the old value.
    void useDriver(const char* driver) {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        saved_ = old ? old : "";
        // Tells a variable that was unset from one set to an empty string; saved_ is empty in both
        // cases.
        hadDriver_ = old != nullptr;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    void TearDown() override {
        if (hadDriver_)
            setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

    // Plays a fixed-length silent timeline and waits until its time moved by `seconds`.
    static bool timeAdvances(AudioEngine& engine, double seconds) {
        Director* d = engine.createDirector("grid");
        auto tl = std::make_shared<Timeline>();
        tl->addTrack();
        // Far longer than the 5 second limit below, so the timeline cannot end while the loop
        // still waits for it.
        tl->setFixedDurationSeconds(60);
        d->setTimeline(tl);
        d->play();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            engine.poll();
            if (d->time() >= seconds) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string saved_;
    bool hadDriver_ = false;
};

TEST_F(SdlAudioDeviceTest, OpensAndPullsBlocksOfAtMost512Frames) {
    useDriver("dummy");
    auto dev = std::make_unique<SdlAudioDevice>();
    // The engine takes ownership of the device, so this plain pointer is valid only while the
    // engine lives.
    SdlAudioDevice* sdl = dev.get();
    AudioEngine engine(std::move(dev));
    ASSERT_TRUE(engine.start());
    EXPECT_FALSE(sdl->isSilent());
    EXPECT_TRUE(sdl->isPulling());
    EXPECT_LE(sdl->blockFrames(), 512);
    EXPECT_EQ(engine.outputSampleRate(), 44100);
    EXPECT_TRUE(timeAdvances(engine, 0.1));
    engine.stop();
    EXPECT_FALSE(sdl->isPulling());
}

TEST_F(SdlAudioDeviceTest, AFailedOpenIsLoggedAndTheClockRunsSilently) {
    useDriver("no-such-driver");
    Log::setEcho(false);
    // Taken before the start, so the search below sees only lines this test caused.
    size_t before = Log::lineCount();
    auto dev = std::make_unique<SdlAudioDevice>();
    SdlAudioDevice* sdl = dev.get();
    AudioEngine engine(std::move(dev));
    // False reports that no real output opened; the last check shows that time still moves.
    EXPECT_FALSE(engine.start());
    EXPECT_TRUE(sdl->isSilent());
    bool logged = false;
    for (const auto& line : Log::linesSince(before))
        logged |= line.rfind("E: Audio:", 0) == 0 && line.find("running silent") != std::string::npos;
    EXPECT_TRUE(logged);
    Log::setEcho(true);
    EXPECT_TRUE(timeAdvances(engine, 0.1));
}

}  // namespace
