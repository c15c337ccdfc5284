/*
 * Sends generated tones through encoding, decoding and conversion and compares what comes back
 * with what went in. The fixture gives a test its own fresh folder, where the tones are written as
 * files; other inputs stay in memory as bytes. Lossless formats must match exactly, while lossy
 * and converted audio is held to a length and a tolerance. The piecewise MP3 decoder and resampler
 * are measured against their one-call counterparts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/codec/AudioDecoder.h"
#include "platform/codec/AudioFileType.h"
#include "platform/codec/Mp3StreamDecoder.h"
#include "platform/codec/Resampler.h"
#include "platform/codec/TestAudioFiles.h"
#include "platform/core/Log.h"

using namespace vz::platform;
namespace ta = vz::testaudio;
namespace fs = std::filesystem;

namespace {

class AudioDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = ta::freshTestDir("codec-"); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// One file to write and read back; format joins libsndfile's container and sample type flags.
struct LosslessCase {
    const char* name;
    int format;
    int rate;
    int channels;
};

TEST_F(AudioDecoderTest, LosslessFilesDecodeToTheSameSamples) {
    const LosslessCase cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
        {"mono22k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
        {"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2},
        {"stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 10007 is a prime, so the length is no multiple of any block size, and a reader that
        // drops or pads a partial last block gets the frame count wrong.
        auto samples = ta::sine(c.rate, c.channels, 10007);
        ASSERT_TRUE(ta::writeSndfile(path(c.name), c.format, c.rate, c.channels, samples));
        auto decoded = AudioDecoder::decodeFile(path(c.name));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->sampleRate, c.rate);
        EXPECT_EQ(decoded->channels, c.channels);
        EXPECT_EQ(decoded->frames(), 10007);
        EXPECT_EQ(decoded->samples, samples);
    }
}

TEST_F(AudioDecoderTest, FloatWavKeepsItsLevel) {
    auto samples = ta::sine(44100, 2, 4410, 441.0, 0.9);
    ASSERT_TRUE(ta::writeSndfile(path("f.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, samples));
    auto decoded = AudioDecoder::decodeFile(path("f.wav"));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->samples.size(), samples.size());
    // Float files hold samples from about -1 to 1. Read as 16-bit values without scaling they
    // would collapse to almost nothing, while correct scaling differs by rounding only, well
    // within 2 units.
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(decoded->samples[i], samples[i], 2) << i;
}

TEST_F(AudioDecoderTest, LossyFilesKeepLengthAndShape) {
    auto samples = ta::sine(44100, 2, 44100);
    ASSERT_TRUE(ta::writeSndfile(path("a.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, samples));
    ta::writeBytes(path("a.mp3"), ta::encodeMp3(44100, 2, samples));
    for (const char* name : {"a.ogg", "a.mp3"}) {
        SCOPED_TRACE(name);
        auto decoded = AudioDecoder::decodeFile(path(name));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->sampleRate, 44100);
        EXPECT_EQ(decoded->channels, 2);
        // The encoders' delay and padding are trimmed (Vorbis by design, MP3 through the LAME tag).
        EXPECT_EQ(decoded->frames(), 44100);
        // Lossy coding changes single samples, so the shape is compared by correlation instead of
        // equality.
        EXPECT_GT(ta::bestCorrelation(samples, decoded->samples, 2, 0), 0.99);
    }
}

TEST_F(AudioDecoderTest, TypeComesFromTheBytesNotTheName) {
    // A WAV named .mp3 must not go through mpg123 (which would "decode" it into noise).
    auto samples = ta::sine(44100, 2, 2000);
    ASSERT_TRUE(
        ta::writeSndfile(path("wav-really.mp3"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, samples));
    auto decoded = AudioDecoder::decodeFile(path("wav-really.mp3"));
    ASSERT_TRUE(decoded);
    // Exact equality shows that the lossless path was taken despite the name.
    EXPECT_EQ(decoded->samples, samples);

    auto mp3 = ta::encodeMp3(44100, 1, ta::sine(44100, 1, 4410));
    EXPECT_EQ(sniffAudioFileType(mp3), AudioFileType::Mp3);
    // Bytes in memory have no file name to go by, so the type can come only from their content.
    auto fromMemory = AudioDecoder::decodeMemory(mp3, "memory");
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->channels, 1);
    EXPECT_EQ(fromMemory->frames(), 4410);
}

TEST(AudioFileTypeTest, SniffsFromTheFirstBytes) {
    // The array size N counts the literal's closing zero, and N - 1 leaves it out: "RIFF" has N =
    // 5 and gives 4 bytes. Taking the size from the type also keeps the zeros inside the other
    // literals, where a string function would stop.
    auto bytes = []<size_t N>(const char(&s)[N]) { return std::vector<uint8_t>(s, s + N - 1); };
    std::vector<uint8_t> id3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 2, 0, 0, 0xFF, 0xFB, 0x90, 0x64};
    std::vector<uint8_t> rawMpeg = {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0};
    // Differs from rawMpeg only in its third byte, so the sync bits alone must not be enough to
    // call something an MP3.
    std::vector<uint8_t> badMpeg = {0xFF, 0xFB, 0xF0, 0x64, 0, 0, 0, 0, 0, 0, 0, 0};  // bit rate 15
    // The table ends with inputs that are too short: four bytes of a RIFF header and no bytes.
    // Both have to give Unknown without a read past the end.
    struct Case {
        std::vector<uint8_t> head;
        AudioFileType want;
    } cases[] = {
        {bytes("RIFF\x24\0\0\0WAVEfmt "), AudioFileType::Wav},
        {bytes("FORM\0\0\0\0AIFF"), AudioFileType::Aiff},
        {bytes("OggS\0\x02\0\0\0\0\0\0"), AudioFileType::Ogg},
        {bytes("fLaC\0\0\0\x22\0\0\0\0"), AudioFileType::Flac},
        {id3, AudioFileType::Mp3},
        {rawMpeg, AudioFileType::Mp3},
        {badMpeg, AudioFileType::Unknown},
        {bytes("<html><body>404</body>"), AudioFileType::Unknown},
        {bytes("RIFF"), AudioFileType::Unknown},
        {{}, AudioFileType::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(sniffAudioFileType(c.head), c.want) << audioFileTypeName(c.want);
}

TEST_F(AudioDecoderTest, BrokenInputFailsWithALogLine) {
    Log::setEcho(false);
    std::vector<uint8_t> garbage(5000, 0x5A);
    // Carries the RIFF and WAVE marks but no usable chunk after them, so a familiar start alone
    // must not count as success.
    std::vector<uint8_t> fakeWav = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0,   0,
                                    'W', 'A', 'V', 'E', 'j',  'u',  'n', 'k'};
    fakeWav.resize(300, 0x11);
    // Begins like the valid rawMpeg head above, then holds only filler: one frame header without
    // real frames behind it must fail.
    std::vector<uint8_t> fakeMp3 = {0xFF, 0xFB, 0x90, 0x64};
    fakeMp3.resize(3000, 0xA5);
    size_t before = Log::lineCount();
    EXPECT_FALSE(AudioDecoder::decodeMemory(garbage, "garbage"));
    EXPECT_FALSE(AudioDecoder::decodeMemory(fakeWav, "fake wav"));
    EXPECT_FALSE(AudioDecoder::decodeMemory(fakeMp3, "fake mp3"));
    EXPECT_FALSE(AudioDecoder::decodeFile(path("missing.ogg")));
    auto lines = Log::linesSince(before);
    // Four failing calls and four lines: each failure is logged exactly once, with no extra line
    // from a lower layer.
    EXPECT_EQ(lines.size(), 4u);
    for (const auto& l : lines) EXPECT_EQ(l.rfind("E: ", 0), 0u) << l;
    Log::setEcho(true);
}

TEST_F(AudioDecoderTest, ConvertsToTheAskedRateAndChannels) {
    // Covers rates below, above and equal to the target, with one and two channels, so rate and
    // channel conversion are tested both separately and together.
    struct Case {
        int rate, channels;
    } cases[] = {{22050, 1}, {48000, 2}, {44100, 1}, {32000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + "x" + std::to_string(c.channels));
        // One second of a 441 Hz tone in every channel.
        std::vector<int16_t> src(static_cast<size_t>(c.rate * c.channels));
        for (int f = 0; f < c.rate; ++f)
            for (int ch = 0; ch < c.channels; ++ch)
                src[f * c.channels + ch] =
                    static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 441.0 * f / c.rate)));
        ASSERT_TRUE(
            ta::writeSndfile(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, c.channels, src));
        auto out = AudioDecoder::decodeFileAs(path("in.wav"), 44100, 2);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->sampleRate, 44100);
        EXPECT_EQ(out->channels, 2);
        // The source lasts one second at any rate, so the result must have exactly 44100 frames,
        // with nothing lost in the resampler's delay.
        EXPECT_EQ(out->frames(), 44100);
        // Away from the filter's edges the result is the same tone at the new rate, in both channels.
        for (int f = 2000; f < 42000; f += 97) {
            // At 44100 Hz the tone repeats every 100 frames, and steps of 97 move to another phase
            // each time, so peaks and zero crossings are both checked. The tolerance of 80 is 0.5
            // percent of the amplitude of 16000.
            double want = 16000 * std::sin(2 * M_PI * 441.0 * f / 44100);
            ASSERT_NEAR(out->samples[f * 2], want, 80) << f;
            ASSERT_EQ(out->samples[f * 2], out->samples[f * 2 + 1]) << f;
        }
    }
}

TEST_F(AudioDecoderTest, StreamDecoderFedInPiecesMatchesTheWholeDecode) {
    auto samples = ta::sine(44100, 2, 30000);
    auto mp3 = ta::encodeMp3(44100, 2, samples);
    auto whole = AudioDecoder::decodeMemory(mp3, "whole");
    ASSERT_TRUE(whole);

    Mp3StreamDecoder dec;
    std::vector<int16_t> pcm;
    // Pieces of 777 bytes cut MP3 frames at arbitrary places, so the decoder has to keep a partial
    // frame until the next feed. The last piece is whatever remains.
    for (size_t at = 0; at < mp3.size(); at += 777) {
        ASSERT_TRUE(dec.feed(mp3.data() + at, std::min<size_t>(777, mp3.size() - at)));
        // Each call adds its samples to the end of pcm. NeedMore is the normal answer once the fed
        // bytes are used up, also after the last piece.
        ASSERT_EQ(dec.decode(pcm), Mp3StreamDecoder::Status::NeedMore);
    }
    EXPECT_EQ(dec.sampleRate(), 44100);
    EXPECT_EQ(dec.channels(), 2);
    // Exact equality covers the length too: the encoder's delay and padding must be trimmed the
    // same way in both paths.
    EXPECT_EQ(pcm, whole->samples);
}

TEST(ResamplerTest, StreamingInBlocksMatchesOneGo) {
    auto src = ta::sine(48000, 2, 48000);
    auto oneGo = Resampler::convert({src, 48000, 2}, 44100, 2);
    ASSERT_TRUE(oneGo);
    // The same resampler serves all blocks because it carries filter history across their borders;
    // a new one per block would leave an error at each join.
    Resampler r(48000, 2, 44100, 2);
    ASSERT_TRUE(r.ok());
    // Runs 48 blocks of 1000 frames. The end flag is true only at 47000, where 47000 + 1000
    // reaches 48000, and lets the resampler give out the tail it holds back.
    std::vector<int16_t> out;
    for (int64_t at = 0; at < 48000; at += 1000)
        ASSERT_TRUE(
            r.process(src.data() + at * 2, std::min<int64_t>(1000, 48000 - at), at + 1000 >= 48000, out));
    // Sizes count samples, so 8 allows a difference of four stereo frames at the end.
    ASSERT_NEAR(static_cast<double>(out.size()), static_cast<double>(oneGo->samples.size()), 8);
    // Stops at the shorter of the two, as the lengths may differ slightly; one unit of difference
    // allows for rounding.
    for (size_t i = 0; i < std::min(out.size(), oneGo->samples.size()); ++i)
        ASSERT_NEAR(out[i], oneGo->samples[i], 1) << i;
}

}  // namespace
