// Previews streamed over HTTP from a real server on 127.0.0.1 into a pulled audio device.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/headless/HeadlessAudioDevice.h"
#include "platform/codec/TestAudioFiles.h"
#include "platform/core/Log.h"
#include "platform/net/StreamingAudioPlayer.h"
#include "platform/net/TestHttpServer.h"

using namespace vz::platform;
namespace ta = vz::testaudio;

namespace {

// Plays a generated MP3 from a local server through a StreamingAudioPlayer and listens to what a
// headless device renders. SetUp builds the chain in order: server, device, engine, then the
// source each test hands to its own player. Sound comes out as run() polls the engine, updates the
// player and pulls one frame after another. run() notes in heard whether any frame was loud
// enough, and that flag stays set until a test clears it.
class StreamingAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Filled before the server starts, because the handler reads mp3 from a server thread.
        mp3 = ta::encodeMp3(44100, 2, ta::sine(44100, 2, 2 * 44100));
        server.server().Get("/remote/p_preview.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(mp3.begin(), mp3.end()), "audio/mpeg");
        });
        ASSERT_TRUE(server.start());
        auto dev = std::make_unique<HeadlessAudioDevice>();
        // The engine takes over the device on the next line; this raw pointer is kept for render()
        // and is good only while engine lives.
        device = dev.get();
        engine = std::make_unique<AudioEngine>(std::move(dev));
        engine->start();
        out = engine->createSource("preview");
    }
    // Runs the engine for up to `seconds` of audio (in 1/60 s frames) until `until` holds.
    template <typename P>
    bool run(double seconds, P until, StreamingAudioPlayer& p) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine->poll();
            p.update();
            float peak = 0;
            // 44100 / 60 = 735, one frame of audio at 44.1 kHz, so run(20, ...) makes at most 1200
            // passes.
            for (float s : device->render(735)) peak = std::max(peak, std::fabs(s));
            heard = heard || peak > 0.05f;
            if (until()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let the worker fill
        }
        return until();
    }
    std::vector<uint8_t> mp3;
    vz::test::TestHttpServer server;
    HeadlessAudioDevice* device = nullptr;
    std::unique_ptr<AudioEngine> engine;
    AudioSource* out = nullptr;
    bool heard = false;
};

TEST_F(StreamingAudioPlayerTest, AStreamFromTheServerIsHeardAndEndsByItself) {
    StreamingAudioPlayer p(out);
    p.setUrl(server.url("remote/p_preview.mp3"));
    ASSERT_TRUE(p.play());
    EXPECT_TRUE(p.isPlaying());
    EXPECT_TRUE(run(
        1, [&] { return heard; }, p));
    EXPECT_TRUE(run(
        20, [&] { return !p.isPlaying(); }, p));  // two seconds of sine, then drained
    EXPECT_FALSE(p.hasFailed());
}

TEST_F(StreamingAudioPlayerTest, AMissingFileFailsWithoutSound) {
    Log::setEcho(false);
    StreamingAudioPlayer p(out);
    p.setUrl(server.url("remote/nope_preview.mp3"));
    // play() succeeds even for a missing file: the server's answer comes later, so the failure
    // shows in hasFailed() once playing has ended.
    ASSERT_TRUE(p.play());
    EXPECT_TRUE(run(
        20, [&] { return !p.isPlaying(); }, p));
    EXPECT_TRUE(p.hasFailed());
    EXPECT_FALSE(heard);
    Log::setEcho(true);
}

TEST_F(StreamingAudioPlayerTest, StopSilencesAtOnceAndPlayStartsAfresh) {
    StreamingAudioPlayer p(out);
    p.setUrl(server.url("remote/p_preview.mp3"));
    ASSERT_TRUE(p.play());
    ASSERT_TRUE(run(
        2, [&] { return heard; }, p));
    p.stop();
    EXPECT_FALSE(p.isPlaying());
    // Still true from the first run; without this reset the silence check below could not pass.
    heard = false;
    run(
        0.3, [] { return false; }, p);
    EXPECT_FALSE(heard);
    ASSERT_TRUE(p.play());
    EXPECT_TRUE(run(
        2, [&] { return heard; }, p));
    p.setOutput(nullptr);  // switching output stops the stream
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(p.play());
}

}  // namespace
