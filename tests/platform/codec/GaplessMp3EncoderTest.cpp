// The segment-parallel MP3 encoder against LAME itself: the joined file equals a single pass
// with the same settings byte for byte at any segment count, decodes gapless to the input's exact
// length, carries one info tag that describes the whole stream, reports progress, stops on cancel
// and keeps short inputs in one pass.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "Mp3TestSupport.h"
#include "TestAudioFiles.h"
#include "platform/codec/GaplessMp3Encoder.h"
#include "platform/codec/MemoryPcm.h"
#include "platform/codec/Mp3FrameHeader.h"
#include "platform/codec/WavReader.h"

namespace {

namespace fs = std::filesystem;
using namespace vz::platform;
using namespace vz::testaudio;

class GaplessMp3EncoderTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = freshTestDir("gapless_"); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes `pcm` as a WAV file and encodes it with `options`.
    Result<GaplessMp3Encoded> encodeAs(const std::vector<int16_t>& pcm, const GaplessMp3Options& options,
                                       const std::string& mp3Name, int rate = 44100) {
        const std::string wav = path("input.wav");
        EXPECT_TRUE(writeWav(wav, pcm, rate));
        WavReader reader;
        const auto opened = reader.open(wav);
        EXPECT_TRUE(opened) << opened.failure().describe();
        return GaplessMp3Encoder::encode(reader, path(mp3Name), options);
    }

    fs::path dir_;
};

// "identical", or where two MP3 streams first differ (frame index and time).
std::string firstDifference(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got, int rate) {
    if (want == got) return "identical";
    const auto offsets = Mp3FrameHeader::walk(want);
    if (!offsets) return "the reference is not whole frames";
    for (size_t i = 0; i < offsets->size(); ++i) {
        const size_t end = i + 1 < offsets->size() ? (*offsets)[i + 1] : want.size();
        if (end > got.size() || !std::equal(want.begin() + static_cast<long>((*offsets)[i]),
                                            want.begin() + static_cast<long>(end),
                                            got.begin() + static_cast<long>((*offsets)[i])))
            return "frame " + std::to_string(i) + " differs (" + std::to_string((i - 1) * 1152.0 / rate) +
                   " s)";
    }
    return "sizes differ: " + std::to_string(want.size()) + " vs " + std::to_string(got.size());
}

TEST_F(GaplessMp3EncoderTest, JoinedFileEqualsOneLamePassByteForByteAndDecodesTheSame) {
    struct Material {
        const char* name;
        std::vector<int16_t> pcm;
        int rate;
        int mostSegments;  // segments must hold the pre-roll, overlap and post-roll
    };
    // Every kind of material; a length that is no whole number of frames; level jumps that keep
    // the encoders' states apart past the pre-roll (these joins settle late, and one is encoded
    // again); and the rate of an output device.
    const Material materials[] = {
        {"varied 40 s", varied(int64_t{44100} * 40), 44100, 15},
        {"varied 40 s + 333", varied(int64_t{44100} * 40 + 333), 44100, 15},
        {"level jumps 3", levelJumps(3), 44100, 15},
        {"level jumps 6", levelJumps(6), 44100, 15},
        {"varied 20 s at 48 kHz", varied(int64_t{48000} * 20, 5), 48000, 8},
    };
    int retried = 0;
    for (const auto& m : materials) {
        const auto reference = lameSinglePass(m.pcm, m.rate);
        const std::string refPath = path("reference.mp3");
        {
            OutputFile out;
            ASSERT_TRUE(out.open(refPath) && out.write(reference) && out.close());
        }
        const auto refDecoded = decodeMp3File(refPath);
        ASSERT_TRUE(refDecoded.error.empty()) << refDecoded.error;
        for (const int segments : {1, 2, 4, 8, 15}) {
            SCOPED_TRACE(std::string(m.name) + ", segments " + std::to_string(segments));
            GaplessMp3Options options;
            options.jobs = segments;
            options.minSecondsPerSegment = 1.0;
            const auto result = encodeAs(m.pcm, options, "joined.mp3", m.rate);
            ASSERT_TRUE(result) << result.failure().describe();
            EXPECT_EQ(result.value().segments, std::min(segments, m.mostSegments));
            EXPECT_EQ(result.value().unsettledJoins, 0);
            retried += result.value().retriedJoins;
            const auto joined = readBytes(path("joined.mp3"));
            EXPECT_EQ(firstDifference(reference, joined, m.rate), "identical");
            EXPECT_EQ(result.value().bytes, joined.size());
            if (segments == 4) {
                // The same samples from memory (the stems' mix) make the same file.
                const MemoryPcm memory(m.pcm, 2, m.rate);
                const auto fromMemory = GaplessMp3Encoder::encode(memory, path("memory.mp3"), options);
                ASSERT_TRUE(fromMemory) << fromMemory.failure().describe();
                EXPECT_EQ(firstDifference(reference, readBytes(path("memory.mp3")), m.rate), "identical");
            }
            // Decoded, the joins are sample-exact against the single pass and nothing is added
            // or lost at either end.
            const auto decoded = decodeMp3File(path("joined.mp3"));
            ASSERT_TRUE(decoded.error.empty()) << decoded.error;
            EXPECT_EQ(decoded.rate, m.rate);
            EXPECT_EQ(decoded.frames(), static_cast<int64_t>(m.pcm.size() / 2));
            EXPECT_TRUE(decoded.pcm == refDecoded.pcm);
        }
    }
    // The material above makes at least one join settle only with the longer pre-roll.
    EXPECT_GT(retried, 0);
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
        ASSERT_TRUE(result) << result.failure().describe();
        const auto decoded = decodeMp3File(path("song.mp3"));
        ASSERT_TRUE(decoded.error.empty()) << decoded.error;
        EXPECT_EQ(decoded.frames(), c.frames);
        if (c.frames < 44100) continue;
        EXPECT_EQ(decoded.rate, 44100);
        EXPECT_EQ(decoded.channels, 2);
        // Sample by sample against the input, in the time the input has: nothing shifted (a shift
        // of one sample costs the tones and sweeps most of their SNR), no garbage at a join (a
        // wrong frame would be a full-scale burst).
        ASSERT_EQ(decoded.pcm.size(), pcm.size());
        EXPECT_GT(snrDb(pcm, decoded.pcm, 0, c.frames), 40.0);
        int worst = 0;
        for (size_t i = 0; i < pcm.size(); ++i) worst = std::max(worst, std::abs(pcm[i] - decoded.pcm[i]));
        EXPECT_LT(worst, 6000);
    }
}

TEST_F(GaplessMp3EncoderTest, TheInfoTagDescribesTheJoinedStream) {
    struct Case {
        int64_t frames;
        int jobs;
    };
    const Case cases[] = {
        {1, 1}, {1152 * 3, 1}, {44100 * 12 + 99, 1}, {44100 * 12 + 99, 4}, {44100 * 31, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE("frames " + std::to_string(c.frames) + ", jobs " + std::to_string(c.jobs));
        GaplessMp3Options options;
        options.jobs = c.jobs;
        options.minSecondsPerSegment = 2.0;
        const auto result = encodeAs(varied(c.frames), options, "song.mp3");
        ASSERT_TRUE(result) << result.failure().describe();
        const auto bytes = readBytes(path("song.mp3"));
        const auto offsets = Mp3FrameHeader::walk(bytes);
        ASSERT_TRUE(offsets.has_value());
        EXPECT_EQ(static_cast<int64_t>(offsets->size()),
                  result.value().mp3Frames + 1);  // the tag frame in front
        const auto tag = readInfoTag(bytes);
        ASSERT_TRUE(tag.found);
        EXPECT_EQ(tag.frames, result.value().mp3Frames);
        EXPECT_EQ(tag.bytes, bytes.size());
        EXPECT_EQ(tag.musicLength, bytes.size());
        // Delay + input + padding fill the frames exactly, so that a decoder trims to the input.
        EXPECT_EQ(tag.delay, 576);
        EXPECT_EQ(int64_t{tag.frames} * 1152, tag.delay + c.frames + tag.padding);
        EXPECT_LT(tag.padding, 1152 + 1152);
        ASSERT_EQ((*offsets)[1], tag.tagSize);
        EXPECT_EQ(tag.musicCrc, lameCrc16(bytes.data() + tag.tagSize, bytes.size() - tag.tagSize));
        EXPECT_EQ(tag.tagCrc, lameCrc16(bytes.data(), 190));
    }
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
    ASSERT_TRUE(result) << result.failure().describe();
    EXPECT_EQ(result.value().segments, 1);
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
        ASSERT_TRUE(result) << result.failure().describe();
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
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.failure().cancelled);
        EXPECT_FALSE(fs::exists(path("cancelled.mp3")));
    }
}

TEST_F(GaplessMp3EncoderTest, FailuresNameTheCauseAndWriteNothing) {
    // An output folder that does not exist.
    GaplessMp3Options options;
    auto result = encodeAs(varied(44100), options, "missing-folder/song.mp3");
    ASSERT_FALSE(result);
    EXPECT_NE(result.failure().userMessage.find("missing-folder/song.mp3"), std::string::npos)
        << result.failure().userMessage;
    EXPECT_NE(result.failure().userMessage.find("No such file or directory"), std::string::npos)
        << result.failure().userMessage;

    // A WAV file cut short after it was opened (another program, a failing disk).
    ASSERT_TRUE(writeWav(path("input.wav"), varied(44100 * 20)));
    WavReader reader;
    const auto opened = reader.open(path("input.wav"));
    ASSERT_TRUE(opened) << opened.failure().describe();
    fs::resize_file(path("input.wav"), 44 + 4 * 44100 * 5);
    options.jobs = 4;
    options.minSecondsPerSegment = 2.0;
    result = GaplessMp3Encoder::encode(reader, path("cut.mp3"), options);
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.failure().cancelled);
    EXPECT_NE(result.failure().userMessage.find("input.wav"), std::string::npos)
        << result.failure().userMessage;
    EXPECT_NE(result.failure().userMessage.find("unexpected end of file"), std::string::npos)
        << result.failure().userMessage;
    EXPECT_FALSE(fs::exists(path("cut.mp3")));
}

}  // namespace
