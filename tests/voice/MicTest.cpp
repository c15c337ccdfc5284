// Mic over the headless microphone: chunk maths, numbering, the held-back chunk, a chunk across
// the ring's end, restart and stop, and the mended faults (a frame stalled past the ring, a device
// that stops by itself, no microphone at all).
#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/mic/Microphone.h"
#include "platform/mic/headless/HeadlessMicBackend.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "support/TempDir.h"
#include "support/WavTestFiles.h"
#include "voice/Mic.h"

namespace {

using namespace vz::platform;
using vz::comp::Mic;

struct MicTest : ::testing::Test {
    vz::test::TempDir dir{"mictest"};
    HeadlessMicBackend* backend = nullptr;
    Mic* mic = nullptr;
    std::vector<std::string> events;  // "start", "stop", "chunk N"
    std::vector<std::vector<float>> chunks;
    std::vector<const float*> buffers;  // the array each chunk came in

    // The microphone hears a ramp: sample i is (i mod 32768) / 32768, exact in 16 bits and in float.
    void SetUp() override {
        std::vector<int16_t> s(3 * 44100);
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i % 32768);
        const std::string wav = (dir.path / "ramp.wav").string();
        vz::test::writeMonoWav(wav, s);
        install(HeadlessMicSource::Kind::File, wav);
        Node* n = Node::create("Mic");
        mic = n->addComponent<Mic>();
        mic->OnStartRecording.add([this] { events.push_back("start"); });
        mic->OnStopRecording.add([this] { events.push_back("stop"); });
        mic->OnSampleReady.add([this](int number, const std::vector<float>& samples) {
            events.push_back("chunk " + std::to_string(number));
            chunks.push_back(samples);
            buffers.push_back(samples.data());
        });
    }
    void install(HeadlessMicSource::Kind kind, const std::string& file = "") {
        HeadlessMicSource src;
        src.kind = kind;
        src.file = file;
        auto b = std::make_unique<HeadlessMicBackend>(src);
        backend = b.get();
        Microphone::setBackend(std::move(b));
    }
    void TearDown() override {
        Scene::clear();
        RoutineScheduler::main().clear();
        Microphone::setBackend(nullptr);
        Time::reset();
    }
    static void frame() {
        Time::beginFrame(1.f / 60);
        Scene::updatePass();
        RoutineScheduler::main().tick();
        Scene::lateUpdatePass();
        Scene::flushDestroyed();
    }
    // The microphone captures `n` samples, then a frame runs.
    void capture(int n) {
        backend->pump(n);
        frame();
    }
    static float rampAt(int64_t i) { return static_cast<float>(i % 32768) / 32768.f; }
    int chunkCount() const { return static_cast<int>(chunks.size()); }
};

TEST_F(MicTest, ChunksOf4410NumberedFromOneHeldBackUntilTheWriterIsPast) {
    ASSERT_TRUE(mic->StartRecording(44100, 100));
    EXPECT_EQ(mic->SamplesLen(), 4410);
    EXPECT_TRUE(mic->IsRecording());
    ASSERT_NE(mic->Clip(), nullptr);
    EXPECT_EQ(mic->Clip()->length(), 44100);  // one second
    EXPECT_EQ(mic->Samples().size(), 4410u);
    EXPECT_EQ(events, std::vector<std::string>{"start"});

    capture(4410);  // the chunk's end coincides with the write position: held back
    EXPECT_EQ(chunkCount(), 0);
    capture(1);
    ASSERT_EQ(chunkCount(), 1);
    EXPECT_EQ(events.back(), "chunk 1");
    EXPECT_EQ(chunks[0].size(), 4410u);
    EXPECT_EQ(chunks[0][0], rampAt(0));
    EXPECT_EQ(chunks[0][4409], rampAt(4409));

    capture(3 * 4410);  // several chunks in one frame
    EXPECT_EQ(chunkCount(), 4);
    capture(4410);
    EXPECT_EQ(chunkCount(), 5);
    for (int c = 0; c < chunkCount(); ++c)
        EXPECT_EQ(chunks[static_cast<size_t>(c)][0], rampAt(c * 4410)) << "chunk " << c + 1;
    // The same array every time after the first, refilled.
    EXPECT_EQ(buffers[1], buffers[2]);
    EXPECT_EQ(buffers[2], buffers[3]);
    EXPECT_EQ(&mic->Samples()[0], buffers[3]);
}

TEST_F(MicTest, ChunkStraddlingTheRingsEndIsItsTailThenItsHead) {
    ASSERT_TRUE(mic->StartRecording(44100, 30));  // 1323 samples: chunk 34 runs over sample 44100
    ASSERT_EQ(mic->SamplesLen(), 1323);
    for (int i = 0; i < 40; ++i) capture(1323);
    ASSERT_GE(chunkCount(), 34);
    const auto& c = chunks[33];  // samples 43659..44981
    for (int i = 0; i < 1323; ++i) ASSERT_EQ(c[static_cast<size_t>(i)], rampAt(43659 + i)) << i;
}

TEST_F(MicTest, RestartEndsTheOldRecordingFirstAndNumbersFromOneAgain) {
    ASSERT_TRUE(mic->StartRecording(44100, 100));
    capture(2 * 4410 + 1);
    ASSERT_EQ(chunkCount(), 2);
    ASSERT_TRUE(mic->StartRecording(44100, 100));
    capture(4411);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "chunk 1", "chunk 2", "stop", "start", "chunk 1"}));
    EXPECT_EQ(chunks.back()[0], rampAt(0));  // the file plays from its start again
}

TEST_F(MicTest, StopDeliversNoMoreAndStopWhileIdleChangesNothing) {
    mic->StopRecording();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(mic->IsRecording());

    ASSERT_TRUE(mic->StartRecording(44100, 100));
    capture(4411);
    mic->StopRecording();
    EXPECT_FALSE(mic->IsRecording());
    EXPECT_EQ(mic->Clip(), nullptr);
    capture(3 * 4410);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "chunk 1", "stop"}));
    mic->StopRecording();
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(MicTest, StallShorterThanTheRingLosesNothingLongerEndsTheRecording) {
    ASSERT_TRUE(mic->StartRecording(44100, 100));
    capture(4411);
    capture(40000);  // 0.9 s in one frame: the writer came round past the ring's start
    ASSERT_EQ(chunkCount(), 10);
    for (int c = 0; c < 10; ++c) EXPECT_EQ(chunks[static_cast<size_t>(c)][4409], rampAt(c * 4410 + 4409));
    EXPECT_TRUE(mic->IsRecording());

    capture(44100 + 8000);  // 1.2 s: samples not yet read were written over
    EXPECT_FALSE(mic->IsRecording());
    EXPECT_EQ(mic->lastStopReason(), Mic::StopReason::Overrun);
    EXPECT_EQ(events.back(), "stop");
    // What was delivered is what the microphone heard, never the overwritten samples.
    for (int c = 0; c < chunkCount(); ++c)
        EXPECT_EQ(chunks[static_cast<size_t>(c)][0], rampAt(c * 4410)) << "chunk " << c + 1;
}

TEST_F(MicTest, DeviceThatStopsByItselfEndsTheRecording) {
    ASSERT_TRUE(mic->StartRecording(44100, 100));
    capture(4411);
    backend->unplug();
    frame();
    EXPECT_FALSE(mic->IsRecording());
    EXPECT_EQ(mic->lastStopReason(), Mic::StopReason::DeviceLost);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "chunk 1", "stop"}));
    // A stop asked for after the loss does nothing more.
    mic->StopRecording();
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(MicTest, StopAfterTheDeviceWentAwayStillEndsTheRecording) {
    ASSERT_TRUE(mic->StartRecording(44100, 100));
    backend->unplug();
    mic->StopRecording();  // before the loop noticed
    EXPECT_FALSE(mic->IsRecording());
    EXPECT_EQ(mic->lastStopReason(), Mic::StopReason::DeviceLost);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(MicTest, NoMicrophoneStartsNothing) {
    install(HeadlessMicSource::Kind::None);
    EXPECT_TRUE(mic->Devices().empty());
    EXPECT_EQ(mic->CurrentDeviceName(), "");
    EXPECT_FALSE(mic->StartRecording(44100, 100));
    EXPECT_FALSE(mic->IsRecording());
    EXPECT_TRUE(events.empty());
}

}  // namespace
