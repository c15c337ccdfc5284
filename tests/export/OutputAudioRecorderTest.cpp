// The mixer-output recorder on a real engine pulled by the headless device: what the engine
// mixed is what the file holds, the header is filled in at the stop, a stop before any block is a
// bare header, a second start changes nothing, and a refused write leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "export/OutputAudioRecorder.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/headless/HeadlessAudioDevice.h"
#include "platform/codec/WavHeader.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace vz::platform;
using vz::comp::OutputAudioRecorder;

std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
int16_t s16(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }

// A device pulled on a clock of its own, as a sound card is: the recorder must never hold it back.
struct ClockedDevice : HeadlessAudioDevice {
    bool realTime() const override { return true; }
};

struct RecorderTest : ::testing::Test {
    bool clocked = false;
    vz::test::TempDir dir{"oar"};
    std::unique_ptr<AudioEngine> engine;
    HeadlessAudioDevice* device = nullptr;
    OutputAudioRecorder* oar = nullptr;
    Node* node = nullptr;

    void SetUp() override {
        std::unique_ptr<HeadlessAudioDevice> dev =
            clocked ? std::make_unique<ClockedDevice>() : std::make_unique<HeadlessAudioDevice>();
        device = dev.get();
        engine = std::make_unique<AudioEngine>(std::move(dev));
        engine->start();
        node = Node::create("Recorder");
        oar = node->addComponent<OutputAudioRecorder>();
        oar->engine = engine.get();
        oar->awake();  // a node outside the scene tree: its lifecycle is driven here
    }
    void TearDown() override {
        if (oar->IsRecording()) {
            EXPECT_TRUE(oar->StopRecording());
        }
        Scene::clear();
        engine.reset();
    }
    std::string path(const char* name) const { return (dir.path / name).string(); }
    // A loop of a ramp that crosses the limit, played on one source.
    void playRamp() {
        std::vector<int16_t> s(2 * 20000);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<int16_t>((static_cast<int>(i) * 37) % 65536 - 32768);
        AudioSource* src = engine->createSource("ramp");
        ASSERT_NE(src, nullptr);
        src->setClip(AudioClip::fromSamples(std::move(s), 2));
        src->setGain(1.7f);  // pushes the sum past full scale: the engine's limit holds it
        src->play();
    }
};

TEST_F(RecorderTest, StopBeforeAnyBlockIsABareHeader) {
    ASSERT_TRUE(oar->StartRecording(path("empty.wav")));
    EXPECT_TRUE(oar->IsRecording());
    EXPECT_TRUE(oar->StopRecording());
    EXPECT_FALSE(oar->IsRecording());
    const auto b = readAll(path("empty.wav"));
    ASSERT_EQ(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(b, 4), 36u);
    EXPECT_EQ(u32(b, 24), static_cast<uint32_t>(engine->outputSampleRate()));
    EXPECT_EQ(u32(b, 28), static_cast<uint32_t>(engine->outputSampleRate()) * 4);
    EXPECT_EQ(u32(b, 40), 0u);
    EXPECT_FALSE(fs::exists(path(".empty.wav.part")));
}

TEST_F(RecorderTest, TheFileHoldsExactlyTheLimitedMixOfEveryBlock) {
    playRamp();
    ASSERT_TRUE(oar->StartRecording(path("mix.wav")));
    std::vector<float> heard;
    for (int block : {735, 735, 4096, 1, 3000, 735}) {  // blocks larger than a ring slot too
        auto got = device->render(block);
        heard.insert(heard.end(), got.begin(), got.end());
    }
    ASSERT_TRUE(oar->StopRecording());
    const auto b = readAll(path("mix.wav"));
    ASSERT_EQ(b.size(), 44 + heard.size() * 2);
    EXPECT_EQ(u32(b, 40), heard.size() * 2);
    EXPECT_EQ(u32(b, 4), 36 + heard.size() * 2);
    bool reachesFullScale = false;
    for (size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(s16(b, 44 + 2 * i), WavHeader::toPcm16(heard[i])) << i;
        reachesFullScale |= s16(b, 44 + 2 * i) == 32767;
    }
    EXPECT_TRUE(reachesFullScale);
    EXPECT_EQ(oar->recordedFrames(), static_cast<int64_t>(heard.size() / 2));
    EXPECT_EQ(oar->droppedFrames(), 0);
}

TEST_F(RecorderTest, BlocksAfterTheStopAreNotRecorded) {
    playRamp();
    ASSERT_TRUE(oar->StartRecording(path("a.wav")));
    device->render(735);
    ASSERT_TRUE(oar->StopRecording());
    device->render(735);
    EXPECT_EQ(readAll(path("a.wav")).size(), 44u + 735 * 4);
}

TEST_F(RecorderTest, SecondStartIsRefusedAndTheFirstRecordingGoesOn) {
    playRamp();
    ASSERT_TRUE(oar->StartRecording(path("first.wav")));
    device->render(100);
    const size_t before = Log::lineCount();
    const auto second = oar->StartRecording(path("second.wav"));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.failure().userMessage, "the recording could not start");
    auto lines = Log::linesSince(before);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "E: Recording is in progress already");
    device->render(100);
    ASSERT_TRUE(oar->StopRecording());
    EXPECT_EQ(readAll(path("first.wav")).size(), 44u + 200 * 4);
    EXPECT_FALSE(fs::exists(path("second.wav")));
}

TEST_F(RecorderTest, RecordingFromTheAudioThreadWhileTheMainThreadStops) {
    // The engine's own thread pulls blocks while the main thread starts and stops: every byte
    // that reaches the file belongs to a whole block, and the header matches the file.
    playRamp();
    std::atomic<bool> run{true};
    std::thread audioThread([&] {
        while (run.load()) device->render(256);
    });
    for (int i = 0; i < 20; ++i) {
        const std::string p = path(("t" + std::to_string(i) + ".wav").c_str());
        ASSERT_TRUE(oar->StartRecording(p));
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (i % 4)));
        ASSERT_TRUE(oar->StopRecording());
        const auto b = readAll(p);
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(u32(b, 40), b.size() - 44);
        EXPECT_EQ((b.size() - 44) % (256 * 4), 0u) << "a block was cut";
    }
    run = false;
    audioThread.join();
}

TEST_F(RecorderTest, AFileThatCannotBeCreatedIsRefused) {
    const std::string p = path("no/such/folder/x.wav");
    const auto started = oar->StartRecording(p);
    ASSERT_FALSE(started);
    EXPECT_FALSE(oar->IsRecording());
    // The user reads the file's own name; the log gets the temporary one that was refused.
    EXPECT_EQ(started.failure().userMessage, "cannot write " + p + ": No such file or directory");
    EXPECT_NE(started.failure().cause.find(".x.wav.part"), std::string::npos) << started.failure().cause;
}

TEST_F(RecorderTest, ADiskThatFillsUpLeavesNoFileBehind) {
    playRamp();
    ASSERT_TRUE(oar->StartRecording(path("full.wav")));
    {
        vz::test::FileSizeLimit limit(64 * 1024);
        for (int i = 0; i < 40; ++i) device->render(735);  // about 118 KB of samples
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto stopped = oar->StopRecording();
        ASSERT_FALSE(stopped);
        EXPECT_EQ(stopped.failure().userMessage,
                  "cannot write " + path("full.wav") + ": the disk refused the recording");
    }
    EXPECT_FALSE(oar->IsRecording());
    EXPECT_FALSE(fs::exists(path("full.wav")));
    EXPECT_FALSE(fs::exists(path(".full.wav.part")));
    // The next recording works again.
    ASSERT_TRUE(oar->StartRecording(path("next.wav")));
    device->render(10);
    EXPECT_TRUE(oar->StopRecording());
    EXPECT_EQ(readAll(path("next.wav")).size(), 44u + 40);
}

// Pulled faster than real time (headless sessions, the command-line render), the mix arrives
// faster than the writer stores it: the device is held back instead of frames being lost.
TEST_F(RecorderTest, ACallerPulledDeviceWaitsForTheWriterInsteadOfLosingFrames) {
    playRamp();
    ASSERT_TRUE(oar->StartRecording(path("fast.wav")));
    const int frames = 3 * OutputAudioRecorder::kSlots * OutputAudioRecorder::kSlotFrames;  // 3 rings
    for (int i = 0; i < 2; ++i) device->render(frames);
    const auto stopped = oar->StopRecording();
    ASSERT_TRUE(stopped) << stopped.failure().describe();
    EXPECT_EQ(oar->droppedFrames(), 0);
    EXPECT_EQ(oar->recordedFrames(), 2 * frames);
    EXPECT_EQ(readAll(path("fast.wav")).size(), 44u + 2u * frames * 4);
}

struct ClockedRecorderTest : RecorderTest {
    ClockedRecorderTest() { clocked = true; }
};

// A sound card's thread cannot wait: a block that finds the ring full is lost, and a file with
// that gap is refused rather than exported as if it were the song.
TEST_F(ClockedRecorderTest, FramesLostOnADeviceThatCannotWaitFailTheRecording) {
    playRamp();
    ASSERT_TRUE(oar->StartRecording(path("gap.wav")));
    device->render(2 * OutputAudioRecorder::kSlots * OutputAudioRecorder::kSlotFrames);
    EXPECT_GT(oar->droppedFrames(), 0);
    const auto stopped = oar->StopRecording();
    ASSERT_FALSE(stopped);
    EXPECT_NE(stopped.failure().userMessage.find("lost"), std::string::npos) << stopped.failure().userMessage;
    EXPECT_FALSE(fs::exists(path("gap.wav")));
    EXPECT_FALSE(fs::exists(path(".gap.wav.part")));
    // Blocks the ring can hold are recorded whole on the same device.
    ASSERT_TRUE(oar->StartRecording(path("ok.wav")));
    device->render(735);
    EXPECT_TRUE(oar->StopRecording());
    EXPECT_EQ(readAll(path("ok.wav")).size(), 44u + 735 * 4);
}

}  // namespace
