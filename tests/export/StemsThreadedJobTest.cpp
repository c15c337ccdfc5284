// A set of MP3 files encoded together and put in place together: each decodes to its exact
// length; one that cannot be written, a rename refused at the end, or an Abort leaves none of
// the set, the files already complete or renamed included, and no temporary file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "export/StemSource.h"
#include "export/StemsThreadedJob.h"
#include "platform/audio/AudioClip.h"
#include "platform/codec/MemoryPcm.h"
#include "platform/codec/Mp3TestSupport.h"
#include "platform/codec/TestAudioFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace orlenti::Vesmira::comp::TrackList;
using namespace vz::testaudio;
using vz::platform::MemoryPcm;

struct StemsThreadedJobTest : ::testing::Test {
    fs::path dir = freshTestDir("stemsjob_");
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> names(const fs::path& in) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(in))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::shared_ptr<MemoryPcm> pcm(int64_t frames, int seed) {
        return std::make_shared<MemoryPcm>(varied(frames, seed), 2, 44100);
    }
    std::unique_ptr<StemsThreadedJob> run(std::vector<StemsThreadedJob::Target> targets, int jobs = 0) {
        auto job = std::make_unique<StemsThreadedJob>();
        job->configure(std::move(targets));
        job->setJobs(jobs);
        job->Start();
        while (!job->Update()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return job;
    }
};

TEST_F(StemsThreadedJobTest, EveryFileOfTheSetDecodesToItsExactLength) {
    const int64_t frames = 44100 * 6 + 77;
    // A stem made on demand from a clip, beside PCM held in memory.
    const int bar = 44100;
    auto stem = std::make_shared<StemSource>(bar, frames);
    ASSERT_EQ(stem->addCell(vz::platform::AudioClip::fromSamples(varied(bar * 2, 4), 2), 1, false, 0.5f), 2);
    for (const int jobs : {0, 1, 2}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const auto job = run({{stem, path("01 Drums.mp3")},
                              {pcm(frames, 2), path("02 Bass.mp3")},
                              {pcm(frames, 3), path("Mix.mp3")}},
                             jobs);
        ASSERT_TRUE(job->Outcome()) << job->Outcome().failure().describe();
        EXPECT_EQ(names(dir), (std::vector<std::string>{"01 Drums.mp3", "02 Bass.mp3", "Mix.mp3"}));
        for (const char* f : {"01 Drums.mp3", "02 Bass.mp3", "Mix.mp3"}) {
            const auto decoded = decodeMp3File(path(f));
            ASSERT_TRUE(decoded.error.empty()) << f << ": " << decoded.error;
            EXPECT_EQ(decoded.frames(), frames) << f;
        }
        // The stem is silent where its cell is not: the first bar and the bars after the cell.
        const auto decoded = decodeMp3File(path("01 Drums.mp3"));
        double early = 0, inside = 0;
        for (int64_t i = 2000; i < bar - 2000; ++i)
            early += std::abs(decoded.pcm[static_cast<size_t>(i) * 2]);
        for (int64_t i = bar + 2000; i < 2 * bar - 2000; ++i)
            inside += std::abs(decoded.pcm[static_cast<size_t>(i) * 2]);
        EXPECT_LT(early, inside / 1000);
        EXPECT_DOUBLE_EQ(job->progress(), 1.0);
    }
}

TEST_F(StemsThreadedJobTest, AFileThatCannotBeWrittenOrARefusedRenameLeavesNoneOfTheSet) {
    const int64_t frames = 44100 * 3;
    // The last of the set cannot be written at all: the others are complete by then.
    auto job = run({{pcm(frames, 1), path("01 A.mp3")},
                    {pcm(frames, 2), path("02 B.mp3")},
                    {pcm(frames, 3), path("missing/Mix.mp3")}},
                   1);
    ASSERT_FALSE(job->Outcome());
    EXPECT_NE(job->Outcome().failure().userMessage.find(path("missing/Mix.mp3")), std::string::npos)
        << job->Outcome().failure().userMessage;
    EXPECT_TRUE(names(dir).empty()) << ::testing::PrintToString(names(dir));

    // Every file complete, the last rename refused (a folder holding something has its name):
    // the ones renamed already go again.
    fs::create_directories(dir / "Mix.mp3");
    std::ofstream(dir / "Mix.mp3" / "keep.txt") << "x";
    job = run({{pcm(frames, 1), path("01 A.mp3")},
               {pcm(frames, 2), path("02 B.mp3")},
               {pcm(frames, 3), path("Mix.mp3")}});
    ASSERT_FALSE(job->Outcome());
    EXPECT_NE(job->Outcome().failure().userMessage.find("Cannot write " + path("Mix.mp3")), std::string::npos)
        << job->Outcome().failure().userMessage;
    EXPECT_EQ(names(dir), (std::vector<std::string>{"Mix.mp3", "keep.txt"}));
}

TEST_F(StemsThreadedJobTest, AnAbortStopsEveryEncodeAndLeavesNothing) {
    const int64_t frames = 44100 * 120;
    auto job = std::make_unique<StemsThreadedJob>();
    job->configure({{pcm(frames, 1), path("01 A.mp3")}, {pcm(frames, 2), path("Mix.mp3")}});
    job->Start();
    while (job->progress() <= 0.0 && !job->IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    job->Abort();
    while (!job->Update()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(job->Outcome());
    EXPECT_EQ(job->Outcome().failure().userMessage, "Cancelled");
    EXPECT_TRUE(job->Outcome().failure().cancelled);
    EXPECT_TRUE(names(dir).empty()) << ::testing::PrintToString(names(dir));
}

}  // namespace
