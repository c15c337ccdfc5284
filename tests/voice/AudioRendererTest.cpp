// The voice WAV renderer: the header it writes, sample conversion, mono doubled to stereo, the
// messages of Save, a refused write keeping the old file, and the alignment shift.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/codec/WavHeader.h"
#include "platform/core/Log.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "voice/AudioRenderer.h"

namespace {

using namespace vz::platform;

// These tests drive the voice WAV renderer through its buffer and its save path. Samples go in
// through Write or WriteMonoToStereo, become 16-bit little-endian bytes in outputStream, and reach
// disk behind a 44-byte header when Save runs. The helpers here decode those bytes again, so
// expectations are checked against the raw file or buffer. Each test has its own temporary
// directory and looks only at log lines added since its SetUp.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
// The low byte comes first. The top byte is widened to unsigned before its shift, because a value
// of 128 or more shifted by 24 would not fit a signed int.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
int16_t s16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

struct AudioRendererTest : ::testing::Test {
    vz::test::TempDir dir{"renderer"};
    AudioRenderer ar;
    size_t from = 0;
    // The log outlives a single test, so the line count taken here keeps logged() from matching a
    // message left by an earlier one.
    void SetUp() override { from = Log::lineCount(); }
    std::string file(const std::string& n) const { return (dir.path / n).string(); }
    // `line` as the log keeps it ("I: …", "W: …").
    bool logged(const std::string& line) const {
        const auto l = Log::linesSince(from);
        return std::find(l.begin(), l.end(), line) != l.end();
    }
};

TEST_F(AudioRendererTest, ChunkOf4410MonoSamplesIsA44PlusBytes17640StereoFile) {
    ar.Clear();
    ar.WriteMonoToStereo(std::vector<float>(4410, 0.25f));
    const std::string path = file("20240131174502_microphone.wav");
    const auto r = ar.Save(path);
    EXPECT_TRUE(r);
    EXPECT_TRUE(logged("I: Finished saving to " + path + "."));
    const auto b = readAll(path);
    ASSERT_EQ(b.size(), 44u + 17640u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(b, 4), 17676u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(b[20] | (b[21] << 8), 1);  // PCM
    EXPECT_EQ(b[22] | (b[23] << 8), 2);  // channels
    EXPECT_EQ(u32(b, 24), 44100u);
    EXPECT_EQ(u32(b, 28), 176400u);
    EXPECT_EQ(b[32] | (b[33] << 8), 4);
    EXPECT_EQ(b[34] | (b[35] << 8), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(u32(b, 40), 17640u);
    const auto parsed = WavHeader::parse({b.data(), 44});
    EXPECT_TRUE(parsed) << parsed.failure().describe();
}

TEST_F(AudioRendererTest, SamplesConvertTruncatingAndMonoIsWrittenTwice) {
    struct Case {
        float in;
        // The scale is 32767 and the fraction is cut toward zero: 0.5 gives 16383.5 and is stored
        // as 16383, -0.5 as -16383, and 0.00002 gives about 0.66 and is stored as 0, where
        // rounding would give 1.
        int16_t out;
    } cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {0.5f, 16383}, {-0.5f, -16383}, {0.0f, 0}, {0.00002f, 0}};
    for (const auto& c : cases) {
        ar.Clear();
        ar.WriteMonoToStereo({c.in});
        ASSERT_EQ(ar.outputStream.size(), 4u);
        EXPECT_EQ(s16(ar.outputStream, 0), c.out) << c.in;
        EXPECT_EQ(s16(ar.outputStream, 2), c.out) << c.in;
        ar.Clear();
        ar.Write({c.in});
        ASSERT_EQ(ar.outputStream.size(), 2u);
        EXPECT_EQ(s16(ar.outputStream, 0), c.out) << c.in;
    }
}

TEST_F(AudioRendererTest, NothingToSaveFailsAndLeavesTheFileAlone) {
    const std::string path = file("keep.wav");
    std::ofstream(path) << "old";
    ar.Clear();
    const auto r = ar.Save(path);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.failure().userMessage, "There is no audio data to save!");
    EXPECT_TRUE(logged("W: There is no audio data to save!"));
    EXPECT_EQ(readAll(path).size(), 3u);
}

TEST_F(AudioRendererTest, ExistingFileIsOverwrittenAndAnEmptyNameWritesNothing) {
    const std::string path = file("take.wav");
    std::ofstream(path) << "old take";
    ar.WriteMonoToStereo(std::vector<float>(10, 0.1f));
    EXPECT_TRUE(ar.Save(path));
    EXPECT_TRUE(logged("W: Overwriting " + path + "..."));
    EXPECT_EQ(readAll(path).size(), 44u + 40u);

    AudioRenderer other;
    other.WriteMonoToStereo({0.5f});
    EXPECT_TRUE(other.Save(""));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(AudioRendererTest, RefusedWriteFailsAndKeepsTheOldFile) {
    const std::string path = file("full.wav");
    std::ofstream(path) << "old take";
    ar.WriteMonoToStereo(std::vector<float>(44100, 0.1f));
    vz::platform::Result<void> r;
    {
        vz::test::FileSizeLimit full(1000);  // the disk is full past 1000 bytes
        r = ar.Save(path);
    }
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.failure().userMessage.empty());
    EXPECT_NE(r.failure().cause.find(path), std::string::npos) << r.failure().cause;
    EXPECT_EQ(readAll(path).size(), 8u);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(AudioRendererTest, ShiftStartDropsOrPadsWholeFrames) {
    std::vector<float> v{0.1f, 0.2f, 0.3f, 0.4f};
    ar.WriteMonoToStereo(v);
    ar.ShiftStart(1);
    ASSERT_EQ(ar.frames(), 3);
    EXPECT_EQ(s16(ar.outputStream, 0), WavHeader::toPcm16(0.2f));
    // A negative shift puts silent frames in front: 3 frames become 5. A frame is 4 bytes, so the
    // former first sample now starts at byte 8.
    ar.ShiftStart(-2);
    ASSERT_EQ(ar.frames(), 5);
    EXPECT_EQ(s16(ar.outputStream, 0), 0);
    EXPECT_EQ(s16(ar.outputStream, 8), WavHeader::toPcm16(0.2f));
    // Dropping more frames than the 5 present empties the buffer and does not run past its end.
    ar.ShiftStart(100);
    EXPECT_EQ(ar.frames(), 0);
}

}  // namespace
