// WAV to MP3, as a call and as a job: a WAV of the app's format becomes an MP3 that decodes to
// its exact length; a foreign or unreadable WAV, an encoder that cannot write, a cancel: the
// failure names its cause, the job ends done and failed, and no MP3 (final or temporary) is left.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "export/MP3EncoderThreadedJob.h"
#include "export/OfflineMixer.h"
#include "export/WavExporterThreadedJob.h"
#include "export/WaveToMP3.h"
#include "platform/audio/AudioClip.h"
#include "platform/codec/Mp3TestSupport.h"
#include "platform/codec/TestAudioFiles.h"
#include "platform/codec/WavHeader.h"
#include "support/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;
using namespace orlenti::Vesmira::comp::TrackList;
using namespace vz::testaudio;

struct WaveToMP3Test : ::testing::Test {
    fs::path dir = vz::testaudio::freshTestDir("wav2mp3_");
    std::string path(const char* name) const { return (dir / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Runs an MP3 job to its end, polling it as the export does.
    std::unique_ptr<MP3EncoderThreadedJob> runJob(const std::string& wav, const std::string& mp3,
                                                  int jobs = 0) {
        auto job = std::make_unique<MP3EncoderThreadedJob>();
        job->configure(wav, mp3);
        job->setJobs(jobs);
        job->Start();
        while (!job->Update()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return job;
    }
};

TEST_F(WaveToMP3Test, AWavOfTheAppBecomesAnMp3OfItsExactLength) {
    const int64_t frames = 44100 * 9 + 123;
    ASSERT_TRUE(writeWav(path("song.wav"), varied(frames)));
    const auto r = WaveToMP3(path("song.wav"), path("song.mp3"));
    ASSERT_TRUE(r) << r.failure().describe();
    EXPECT_EQ(r.value().frames, frames);
    EXPECT_GE(r.value().segments, 1);
    const auto decoded = decodeMp3File(path("song.mp3"));
    ASSERT_TRUE(decoded.error.empty()) << decoded.error;
    EXPECT_EQ(decoded.frames(), frames);
    EXPECT_EQ((names()), (std::vector<std::string>{"song.mp3", "song.wav"}));

    // The job gives the same file, in parallel segments or one pass.
    for (const int jobs : {0, 1}) {
        const auto job = runJob(path("song.wav"), path("job.mp3"), jobs);
        ASSERT_TRUE(job->Outcome()) << job->Outcome().failure().describe();
        EXPECT_EQ(job->progress(), 1.0);
        EXPECT_EQ(job->result().value().frames, frames);
        EXPECT_TRUE(readBytes(path("job.mp3")) == readBytes(path("song.mp3"))) << "jobs " << jobs;
    }
}

TEST_F(WaveToMP3Test, AForeignOrMissingWavFailsTheJobWithTheCause) {
    ASSERT_TRUE(writeWav(path("mono.wav"), varied(44100), 44100, 1));
    { std::ofstream(path("text.wav")) << "not audio at all, but long enough for a header to be read"; }
    struct Case {
        const char* wav;
        const char* cause;
    };
    for (const Case c :
         {Case{"mono.wav", "1 channel(s); stereo expected"}, Case{"text.wav", "not a RIFF/WAVE file"},
          Case{"missing.wav", "No such file or directory"}}) {
        SCOPED_TRACE(c.wav);
        const auto r = WaveToMP3(path(c.wav), path("out.mp3"));
        ASSERT_FALSE(r);
        const auto& f = r.failure();
        EXPECT_FALSE(f.cancelled);
        EXPECT_NE(f.userMessage.find(path(c.wav)), std::string::npos) << f.userMessage;
        EXPECT_NE(f.userMessage.find(c.cause), std::string::npos) << f.userMessage;
        EXPECT_NE(f.cause.find(path("out.mp3")), std::string::npos) << f.cause;
        const auto job = runJob(path(c.wav), path("out.mp3"));
        ASSERT_FALSE(job->Outcome());
        EXPECT_EQ(job->Outcome().failure().userMessage, f.userMessage);
        EXPECT_FALSE(fs::exists(path("out.mp3")));
        EXPECT_FALSE(fs::exists(path(".out.mp3.part")));
    }
}

TEST_F(WaveToMP3Test, AFullDiskFailsAndKeepsAnEarlierFileOfThatName) {
    ASSERT_TRUE(writeWav(path("song.wav"), varied(44100 * 12)));
    { std::ofstream(path("song.mp3"), std::ios::binary) << "earlier"; }
    std::unique_ptr<MP3EncoderThreadedJob> job;
    {
        vz::test::FileSizeLimit limit(100 * 1024);  // the MP3 is about 400 KB
        job = runJob(path("song.wav"), path("song.mp3"));
    }
    ASSERT_FALSE(job->Outcome());
    EXPECT_EQ(job->Outcome().failure().userMessage, "Cannot write " + path("song.mp3") + ": File too large");
    EXPECT_EQ((names()), (std::vector<std::string>{"song.mp3", "song.wav"}));
    std::ifstream in(path("song.mp3"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
}

TEST_F(WaveToMP3Test, AnAbortedJobEndsCancelledWithoutAFile) {
    ASSERT_TRUE(writeWav(path("long.wav"), varied(44100 * 60)));
    auto job = std::make_unique<MP3EncoderThreadedJob>();
    job->configure(path("long.wav"), path("long.mp3"));
    job->Start();
    while (job->progress() < 0.1 && !job->IsDone()) std::this_thread::yield();
    job->Abort();
    while (!job->Update()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(job->Outcome());
    EXPECT_EQ(job->Outcome().failure().userMessage, "Cancelled");
    EXPECT_TRUE(job->Outcome().failure().cancelled);
    ASSERT_FALSE(job->result());
    EXPECT_TRUE(job->result().failure().cancelled);
    EXPECT_EQ((names()), (std::vector<std::string>{"long.wav"}));
}

TEST_F(WaveToMP3Test, AnExportedMixDecodesToTheMixSampleBySample) {
    // The default export's chain: loops of tones mixed bar by bar, the WAV job, the MP3 job in four
    // segments; decoded, the song has the mix's exact length and follows it sample by sample, at
    // the joins as everywhere (a click or a shifted segment would show in the windows around them).
    constexpr int kBar = 44100;
    constexpr int kBars = 24;
    auto tone = [](int bars, double hz, double amp) {
        std::vector<int16_t> s(static_cast<size_t>(2 * bars * kBar));
        for (size_t f = 0; f < s.size() / 2; ++f) {
            const double t = static_cast<double>(f) / 44100.0;
            s[2 * f] = static_cast<int16_t>(std::lround(amp * 32767 * std::sin(2 * M_PI * hz * t)));
            s[2 * f + 1] = static_cast<int16_t>(std::lround(amp * 32767 * std::sin(2 * M_PI * hz * 1.5 * t)));
        }
        return vz::platform::AudioClip::fromSamples(std::move(s), 2);
    };
    OfflineMixer mixer;
    mixer.reset(kBar, int64_t{kBars} * kBar);
    std::vector<float> cell;
    const auto a = tone(1, 220, 0.2), b = tone(2, 330, 0.15), c = tone(4, 110, 0.25);
    for (int col = 0; col < kBars; ++col) mixer.addCell(*a, col, false, cell);
    for (int col = 1; col < kBars; col += 3) mixer.addCell(*b, col, false, cell);
    for (int col = 0; col + 4 <= kBars; col += 8) mixer.addCell(*c, col, false, cell);
    mixer.clampTouched();
    std::vector<int16_t> expected;
    for (float v : mixer.exportSamples()) expected.push_back(vz::platform::WavHeader::toPcm16(v));

    auto wavJob = std::make_unique<WavExporterThreadedJob>();
    wavJob->configure(path("song.wav"), mixer.takeExportSamples(), 44100);
    wavJob->Start();
    wavJob->Join();
    ASSERT_TRUE(wavJob->Update());
    ASSERT_TRUE(wavJob->Outcome()) << wavJob->Outcome().failure().describe();
    const auto job = runJob(path("song.wav"), path("song.mp3"), 4);
    ASSERT_TRUE(job->Outcome()) << job->Outcome().failure().describe();
    EXPECT_EQ(job->result().value().segments, 4);

    const auto decoded = decodeMp3File(path("song.mp3"));
    ASSERT_TRUE(decoded.error.empty()) << decoded.error;
    const int64_t frames = int64_t{kBars} * kBar;
    ASSERT_EQ(decoded.frames(), frames);
    EXPECT_GT(snrDb(expected, decoded.pcm, 0, frames), 30.0);
    for (int k = 1; k < 4; ++k) {
        const int64_t cut = std::llround(static_cast<double>(frames) * k / 4 / 1152) * 1152;
        SCOPED_TRACE("join at frame " + std::to_string(cut));
        EXPECT_GT(snrDb(expected, decoded.pcm, cut - 4608, cut + 4608), 30.0);
    }
}

}  // namespace
