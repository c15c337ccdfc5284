// Streams: MP3 bytes decoded on a producer thread into the PCM ring, drained by the mixer.
#include <filesystem>
#include <thread>

#include "platform/audio/AudioTestKit.h"
#include "platform/audio/StreamingClip.h"
#include "platform/codec/AudioDecoder.h"
#include "platform/codec/TestAudioFiles.h"
#include "platform/core/Log.h"

using namespace vz::audiotest;
namespace ta = vz::testaudio;
namespace fs = std::filesystem;

namespace {

// Drains a stream the way the mixer does, but keeps only the frames it actually got, so the
// result does not depend on how fast the producer ran.
std::vector<float> drain(StreamingClip& s, int block = 512) {
    // Interleaved stereo: a block of 512 frames needs 1024 floats.
    std::vector<float> out, buf(static_cast<size_t>(block) * 2);
    while (!s.isDrained()) {
        // Cleared for each block, so nothing copied out can be left over from the block before.
        std::fill(buf.begin(), buf.end(), 0.0f);
        int64_t got = s.mixInto(buf.data(), block, 1.0f);
        out.insert(out.end(), buf.begin(), buf.begin() + got * 2);
        // An empty ring is not the end of the stream. The loop lets the producer run and ends only
        // when the stream reports itself drained.
        if (got == 0) std::this_thread::yield();
    }
    return out;
}

// Dividing by 32768 maps the 16-bit range to -1 up to just under 1. The tests compare with exact
// equality, so the stream has to scale the same way.
std::vector<float> toFloat(const std::vector<int16_t>& s) {
    std::vector<float> f(s.size());
    for (size_t i = 0; i < s.size(); ++i) f[i] = s[i] / 32768.0f;
    return f;
}

class StreamingClipTest : public EngineTest {
protected:
    void SetUp() override {
        // Every test starts from the same three seconds of stereo, 132300 frames, as MP3 bytes and
        // as the one-call decode that serves as reference.
        dir = ta::freshTestDir("stream-");
        mp3 = ta::encodeMp3(44100, 2, ta::sine(44100, 2, 3 * 44100));
        whole = AudioDecoder::decodeMemory(mp3, "whole");
        ASSERT_TRUE(whole);
    }
    fs::path dir;
    std::vector<uint8_t> mp3;
    std::optional<vz::platform::DecodedAudio> whole;
};

TEST_F(StreamingClipTest, PushedPiecesThroughASmallRingMatchTheWholeDecode) {
    // The ring holds a fraction of the stream: the producer must wait for the consumer.
    auto stream = StreamingClip::create("http body", Frames(4096));
    std::thread producer([&] {
        for (size_t at = 0; at < mp3.size(); at += 1000)
            if (!stream->pushEncoded(mp3.data() + at, std::min<size_t>(1000, mp3.size() - at))) return;
        stream->finishInput();
    });
    // Draining has to run while the producer pushes. Joining first would hang, because the
    // producer waits on a full ring that nobody empties.
    auto got = drain(*stream);
    producer.join();
    EXPECT_FALSE(stream->hasFailed());
    EXPECT_EQ(got, toFloat(whole->samples));
    EXPECT_EQ(stream->framesPlayed(), Frames(3 * 44100));
}

TEST_F(StreamingClipTest, AFileStreamPlaysThroughASource) {
    ta::writeBytes((dir / "track.mp3").string(), mp3);
    auto stream = StreamingClip::openFile((dir / "track.mp3").string());
    while (!stream->inputComplete()) std::this_thread::yield();  // all of it fits the ring
    AudioSource* source = engine->createSource("previewAS");
    ASSERT_TRUE(source->setStream(stream));
    ASSERT_TRUE(source->play());
    // Pulls 2000 frames more than the track has, so the source must reach the end and stop by
    // itself.
    auto out = pull(3 * 44100 + 2000);
    EXPECT_FALSE(source->isPlaying());
    std::vector<float> want = toFloat(whole->samples);
    // Pads the reference with zeros to the pulled length: the frames after the track must be exact
    // silence.
    want.resize(out.size(), 0.0f);
    EXPECT_EQ(out, want);
}

TEST_F(StreamingClipTest, OtherRatesAreResampledOnTheProducerSide) {
    auto mono = ta::encodeMp3(22050, 1, ta::sine(22050, 1, 22050), 64);
    auto stream = StreamingClip::create("mono");
    // Pushed and finished on the thread that drains later. This works only because one second fits
    // the default ring; a full ring would block here for good.
    stream->pushEncoded(mono.data(), mono.size());
    stream->finishInput();
    auto got = drain(*stream);
    // 22050 frames at 22050 Hz last one second, so about 44100 frames come out. The tolerance of
    // 64 frames leaves room for the resampler's edges.
    EXPECT_NEAR(static_cast<double>(got.size() / 2), 44100.0, 64.0);
    // The mono signal has to reach left and right as identical values, not merely similar ones.
    for (size_t i = 0; i < got.size(); i += 2) ASSERT_EQ(got[i], got[i + 1]);
}

TEST_F(StreamingClipTest, WhatIsNotMp3FailsAndEndsThePlayback) {
    Log::setEcho(false);
    const std::string page = "<html><body>404 Not Found</body></html>";
    auto stream = StreamingClip::create("missing preview");
    EXPECT_FALSE(stream->pushEncoded(reinterpret_cast<const uint8_t*>(page.data()), page.size()));
    EXPECT_TRUE(stream->hasFailed());
    EXPECT_NE(stream->error().find("not an MP3"), std::string::npos);
    AudioSource* source = engine->createSource("previewAS");
    // The stream has already failed when the source gets it. One short pull must be enough to end
    // the playback instead of leaving the source waiting for data.
    source->setStream(stream);
    source->play();
    pull(735);
    EXPECT_FALSE(source->isPlaying());

    auto gone = StreamingClip::openFile((dir / "nope.mp3").string());
    while (!gone->inputComplete()) std::this_thread::yield();
    // A file that cannot be opened shows up as a failed stream with its input complete, not as a
    // null pointer, so a caller that waits for the input does not hang.
    EXPECT_TRUE(gone->hasFailed());
    Log::setEcho(true);
}

TEST_F(StreamingClipTest, CancelReleasesABlockedProducer) {
    auto stream = StreamingClip::create("stalled", Frames(4096));
    std::atomic<bool> refused{false};
    std::thread producer([&] {
        // Far more than the ring holds, and nobody drains it.
        refused.store(!stream->pushEncoded(mp3.data(), mp3.size()));
    });
    while (stream->framesDecoded() < Frames(4096)) std::this_thread::yield();
    // By now a full ring of 4096 frames is decoded and nothing has been drained, so the producer
    // can get no further until the cancel.
    stream->cancel();
    producer.join();
    EXPECT_TRUE(refused.load());
    // Cancelling is final: a later push is refused at once, even a small one.
    EXPECT_FALSE(stream->pushEncoded(mp3.data(), 10));
}

TEST_F(StreamingClipTest, StoppingTheSourceCancelsItsStream) {
    auto stream = StreamingClip::create("preview", Frames(4096));
    std::thread producer([&] {
        for (size_t at = 0; at < mp3.size(); at += 4000)
            if (!stream->pushEncoded(mp3.data() + at, std::min<size_t>(4000, mp3.size() - at))) return;
        stream->finishInput();
    });
    AudioSource* source = engine->createSource("previewAS");
    source->setStream(stream);
    source->play();
    while (stream->framesDecoded() < Frames(4096)) std::this_thread::yield();
    // Takes 2205 of the 132300 frames, so the stop arrives while the producer still has most of
    // the track to push.
    pull(735 * 3);
    source->stop();
    producer.join();  // would hang if the producer were left waiting on a full ring
    EXPECT_TRUE(stream->isCancelled());
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
