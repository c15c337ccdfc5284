// The whole-buffer WAV writer on its worker thread: the canonical header and sizes, the sample
// conversion (clamped), and failures (full disk, missing folder) that end the job failed with
// neither a final nor a temporary file left, and an existing file of that name untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "export/WavExporterThreadedJob.h"
#include "platform/codec/TestAudioFiles.h"
#include "support/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;
using orlenti::Vesmira::comp::TrackList::WavExporterThreadedJob;

std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

struct WavJobTest : ::testing::Test {
    fs::path dir = vz::testaudio::freshTestDir("wavjob_");
    std::string path(const char* name) const { return (dir / name).string(); }

    // Runs a job writing `samples` to `file` to its end.
    std::unique_ptr<WavExporterThreadedJob> write(const std::string& file, std::vector<float> samples,
                                                  int rate = 44100) {
        auto job = std::make_unique<WavExporterThreadedJob>();
        job->configure(file, std::move(samples), rate);
        job->Start();
        job->Join();
        EXPECT_TRUE(job->Update());
        return job;
    }
    // The names in the folder, temporary ones included.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(WavJobTest, OneSecondOfStereoIsTheCanonicalFile) {
    const auto job = write(path("mix.wav"), std::vector<float>(88200, 0.25f));
    ASSERT_TRUE(job->Outcome()) << job->Outcome().failure().describe();
    const auto b = readAll(path("mix.wav"));
    ASSERT_EQ(b.size(), 176444u);
    EXPECT_EQ(job->bytesWritten(), 176444u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32(b, 4), 176436u);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1);
    EXPECT_EQ(u16(b, 22), 2);
    EXPECT_EQ(u32(b, 24), 44100u);
    EXPECT_EQ(u32(b, 28), 176400u);
    EXPECT_EQ(u16(b, 32), 4);
    EXPECT_EQ(u16(b, 34), 16);
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(b, 40), 176400u);
    EXPECT_EQ(names(), std::vector<std::string>{"mix.wav"});  // no temporary file left
}

TEST_F(WavJobTest, SamplesAreScaledTruncatedAndClamped) {
    struct Case {
        float in;
        int16_t stored;
    };
    const Case cases[] = {
        {1.0f, 32767},
        {-1.0f, -32767},
        {0.5f, 16383},
        {-0.5f, -16383},
        {0.0f, 0},
        {0.99999f, 32766},
        {1e-6f, 0},
        {-1e-6f, 0},
        // Past full scale the low 16 bits of the product would wrap into a click of the other
        // sign: a sum of two loud loops is held at full scale instead.
        {1.0001f, 32767},
        {1.6f, 32767},
        {2.0f, 32767},
        {-1.6f, -32767},
        {-3.0f, -32767},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    // The table again and again, one value apart each time, so that every case also passes
    // through every position of the conversion's vector steps.
    std::vector<float> samples;
    std::vector<int16_t> stored;
    for (int round = 0; round < 8; ++round) {
        for (const auto& c : cases) {
            samples.push_back(c.in);
            stored.push_back(c.stored);
        }
        samples.push_back(0.25f);
        stored.push_back(8191);
    }
    const auto job = write(path("values.wav"), samples);
    ASSERT_TRUE(job->Outcome()) << job->Outcome().failure().describe();
    const auto b = readAll(path("values.wav"));
    ASSERT_EQ(b.size(), 44 + 2 * samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<int16_t>(u16(b, 44 + 2 * i)), stored[i])
            << "sample " << i << ": " << samples[i];
}

TEST_F(WavJobTest, AFullDiskFailsTheJobAndLeavesNoFile) {
    // An earlier export of the same name stays as it was.
    { std::ofstream(path("song.wav"), std::ios::binary) << "earlier"; }
    std::unique_ptr<WavExporterThreadedJob> job;
    {
        vz::test::FileSizeLimit limit(64 * 1024);
        job = write(path("song.wav"), std::vector<float>(88200 * 2, 0.1f));
    }
    ASSERT_FALSE(job->Outcome());
    EXPECT_NE(job->Outcome().failure().userMessage.find("Cannot write " + path("song.wav")),
              std::string::npos)
        << job->Outcome().failure().userMessage;
    EXPECT_NE(job->Outcome().failure().userMessage.find("File too large"), std::string::npos)
        << job->Outcome().failure().userMessage;
    EXPECT_EQ(names(), std::vector<std::string>{"song.wav"});
    const auto b = readAll(path("song.wav"));
    EXPECT_EQ(std::string(b.begin(), b.end()), "earlier");
}

TEST_F(WavJobTest, AMissingFolderFailsTheJobWithTheCause) {
    const auto job = write(path("gone/song.wav"), std::vector<float>(100, 0.1f));
    ASSERT_FALSE(job->Outcome());
    EXPECT_NE(job->Outcome().failure().userMessage.find("No such file or directory"), std::string::npos)
        << job->Outcome().failure().userMessage;
    EXPECT_TRUE(names().empty());
}

TEST_F(WavJobTest, AbortEndsTheJobCancelledWithoutAFile) {
    auto job = std::make_unique<WavExporterThreadedJob>();
    job->configure(path("long.wav"), std::vector<float>(44100 * 2 * 60, 0.1f), 44100);
    job->Abort();  // before the first block
    job->Start();
    job->Join();
    EXPECT_TRUE(job->Update());
    ASSERT_FALSE(job->Outcome());
    EXPECT_EQ(job->Outcome().failure().userMessage, "Cancelled");
    EXPECT_TRUE(job->Outcome().failure().cancelled);
    EXPECT_TRUE(names().empty());
}

}  // namespace
