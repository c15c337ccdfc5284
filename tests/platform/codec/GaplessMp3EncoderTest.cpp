// The segment-parallel MP3 encoder against LAME itself: the joined file equals a single pass
// with the same settings byte for byte at any segment count, decodes gapless to the input's exact
// length, reports progress, stops on cancel and keeps short inputs in one pass.
#include "platform/codec/GaplessMp3Encoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "Mp3TestSupport.h"
#include "TestAudioFiles.h"
#include "platform/codec/Mp3FrameHeader.h"

namespace {

namespace fs = std::filesystem;
using namespace vz::platform;
using namespace vz::testaudio;

class GaplessMp3EncoderTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = freshTestDir("gapless_"); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes `pcm` as a WAV file and encodes it with `options`.
    GaplessMp3Result encodeAs(const std::vector<int16_t>& pcm, const GaplessMp3Options& options,
                              const std::string& mp3Name) {
        const std::string wav = path("input.wav");
        EXPECT_TRUE(writeWav(wav, pcm));
        WavReader reader;
        EXPECT_TRUE(reader.open(wav)) << reader.error();
        return GaplessMp3Encoder::encode(reader, path(mp3Name), options);
    }

    fs::path dir_;
};

TEST_F(GaplessMp3EncoderTest, JoinedFileEqualsOneLamePassByteForByte) {
    // 40 s of every kind of material, and a length that is no whole number of frames.
    for (const int64_t frames : {int64_t{44100} * 40, int64_t{44100} * 40 + 333}) {
        const auto pcm = varied(frames);
        const auto reference = lameSinglePass(pcm);
        for (const int segments : {1, 2, 4, 15}) {
            SCOPED_TRACE("frames " + std::to_string(frames) + ", segments " + std::to_string(segments));
            GaplessMp3Options options;
            options.jobs = segments;
            options.minSecondsPerSegment = 2.0;
            const auto result = encodeAs(pcm, options, "joined.mp3");
            ASSERT_TRUE(result.ok) << result.error;
            EXPECT_EQ(result.segments, segments);
            const auto joined = readBytes(path("joined.mp3"));
            EXPECT_EQ(joined.size(), reference.size());
            EXPECT_TRUE(joined == reference);
            if (joined != reference && joined.size() == reference.size()) {
                auto offs = *Mp3FrameHeader::walk(reference);
                for (size_t i = 0; i < offs.size(); ++i) {
                    size_t e = i + 1 < offs.size() ? offs[i + 1] : reference.size();
                    if (!std::equal(reference.begin() + offs[i], reference.begin() + e, joined.begin() + offs[i]))
                        std::printf("DIFF frame %zu (t=%.2f s)\n", i, (i - 1) * 1152 / 44100.0);
                }
                for (int k = 0; k <= segments; ++k) std::printf("cut %d: frame %lld\n", k, (long long)std::llround(double(frames) * k / segments / 1152));
            }
            EXPECT_EQ(result.bytes, joined.size());
        }
    }
}

TEST_F(GaplessMp3EncoderTest, DecodesToTheInputsExactLengthAndLevel) {
    struct Case {
        int64_t frames;
        int jobs;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {1000, 4}, {1152 * 3, 4}, {44100 * 5 + 17, 1}, {44100 * 30 + 5, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE("frames " + std::to_string(c.frames) + ", jobs " + std::to_string(c.jobs));
        const auto pcm = varied(c.frames, 11, false);
        GaplessMp3Options options;
        options.jobs = c.jobs;
        options.minSecondsPerSegment = 2.0;
        const auto result = encodeAs(pcm, options, "song.mp3");
        ASSERT_TRUE(result.ok) << result.error;
        const auto decoded = decodeMp3File(path("song.mp3"));
        ASSERT_TRUE(decoded.error.empty()) << decoded.error;
        EXPECT_EQ(decoded.frames(), c.frames);
        if (c.frames < 44100) continue;
        EXPECT_EQ(decoded.rate, 44100);
        EXPECT_EQ(decoded.channels, 2);
        // Sample by sample against the input, in the time the input has: nothing shifted, no
        // garbage at a join (a wrong frame would be a full-scale burst).
        ASSERT_EQ(decoded.pcm.size(), pcm.size());
        EXPECT_GT(snrDb(pcm, decoded.pcm, 0, c.frames), 20.0);
        int worst = 0;
        for (size_t i = 0; i < pcm.size(); ++i) worst = std::max(worst, std::abs(pcm[i] - decoded.pcm[i]));
        EXPECT_LT(worst, 6000);
        std::printf("snr %.2f worst %d\n", snrDb(pcm, decoded.pcm, 0, c.frames), worst);
    }
}

TEST_F(GaplessMp3EncoderTest, EveryFrameOfTheJoinedStreamIsWholeAndTheTagCountsThem) {
    GaplessMp3Options options;
    options.jobs = 4;
    options.minSecondsPerSegment = 2.0;
    const int64_t frames = 44100 * 12 + 99;
    const auto result = encodeAs(varied(frames), options, "song.mp3");
    ASSERT_TRUE(result.ok) << result.error;
    const auto bytes = readBytes(path("song.mp3"));
    const auto offsets = Mp3FrameHeader::walk(bytes);
    ASSERT_TRUE(offsets.has_value());
    EXPECT_EQ(static_cast<int64_t>(offsets->size()), result.mp3Frames + 1);  // the tag frame in front
    // Delay + input + padding fill the frames exactly.
    const uint8_t* lame = bytes.data() + 156;
    const int delay = (lame[21] << 4) | (lame[22] >> 4);
    const int padding = ((lame[22] & 0xf) << 8) | lame[23];
    EXPECT_EQ(delay, 576);
    EXPECT_EQ(result.mp3Frames * 1152, delay + frames + padding);
}

TEST_F(GaplessMp3EncoderTest, ShortInputsEncodeInOnePass) {
    GaplessMp3Options options;
    options.jobs = 8;
    EXPECT_EQ(GaplessMp3Encoder::segmentCount(44100 * 3, 44100, options), 1);
    EXPECT_EQ(GaplessMp3Encoder::segmentCount(44100 * 9, 44100, options), 2);
    EXPECT_EQ(GaplessMp3Encoder::segmentCount(44100 * 240, 44100, options), 8);
    options.jobs = 0;  // one per hardware thread
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(GaplessMp3Encoder::segmentCount(44100 * 1000, 44100, options),
              std::min(cores, GaplessMp3Encoder::kMaxSegments));
    options.jobs = 1000;
    EXPECT_EQ(GaplessMp3Encoder::segmentCount(int64_t{44100} * 100000, 44100, options),
              GaplessMp3Encoder::kMaxSegments);

    options.jobs = 8;
    const auto result = encodeAs(varied(44100 * 3), options, "short.mp3");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.segments, 1);
}

TEST_F(GaplessMp3EncoderTest, ProgressRisesToOneAndCancelStopsWithoutAResult) {
    const auto pcm = varied(44100 * 20);
    {
        std::atomic<double> progress{0.0};
        GaplessMp3Options options;
        options.jobs = 4;
        options.minSecondsPerSegment = 2.0;
        options.progress = &progress;
        std::atomic<bool> done{false};
        std::vector<double> seen;
        std::thread watcher([&] {
            while (!done.load()) {
                seen.push_back(progress.load());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const auto result = encodeAs(pcm, options, "progress.mp3");
        done = true;
        watcher.join();
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(progress.load(), 1.0);
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0.0 && p < 1.0; }));
    }
    {
        std::atomic<double> progress{0.0};
        std::atomic<bool> cancel{false};
        GaplessMp3Options options;
        options.jobs = 4;
        options.minSecondsPerSegment = 2.0;
        options.progress = &progress;
        options.cancel = &cancel;
        std::thread canceller([&] {
            while (progress.load() < 0.2) std::this_thread::yield();
            cancel = true;
        });
        const auto result = encodeAs(pcm, options, "cancelled.mp3");
        canceller.join();
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.cancelled);
        EXPECT_FALSE(fs::exists(path("cancelled.mp3")));
    }
}

TEST_F(GaplessMp3EncoderTest, AnUnwritableOutputFailsWithTheCause) {
    GaplessMp3Options options;
    const auto result = encodeAs(varied(44100), options, "missing-folder/song.mp3");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("missing-folder/song.mp3"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("No such file or directory"), std::string::npos) << result.error;
}

}  // namespace
