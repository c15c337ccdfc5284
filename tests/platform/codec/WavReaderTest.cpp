// The WAV reader of the MP3 encoder: the app's own files open and read back exactly; anything
// else is refused with a message naming the file and what is wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TestAudioFiles.h"
#include "platform/codec/WavHeader.h"
#include "platform/codec/WavReader.h"
#include "platform/core/OutputFile.h"

namespace {

using namespace vz::platform;
using namespace vz::testaudio;

// A canonical stereo 44100 Hz file of `frames` frames, as bytes.
std::vector<uint8_t> canonical(uint32_t frames) {
    // The header helper supplies the other fields. Only the data length varies, at 4 bytes per
    // stereo 16-bit frame, so 1000 frames announce 4000 data bytes.
    WavHeader h;
    h.dataBytes = frames * 4;
    const auto head = h.bytes();
    std::vector<uint8_t> b(head.begin(), head.end());
    for (uint32_t i = 0; i < frames * 2; ++i) {
        // The arithmetic is unsigned and wraps for small i, and the cast brings it back: samples
        // run -1000, -993, -986 and so on. Neighbours always differ, so a read from the wrong
        // offset cannot compare equal.
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(i * 7 - 1000));
        b.push_back(static_cast<uint8_t>(v & 0xff));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    return b;
}
// Overwrites two bytes in place, low byte first as WAV stores them; b must already reach at + 2.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

// The folder is made anew with each test's fixture object and carries the test's name, so the two
// tests cannot meet each other's files.
struct WavReaderTest : ::testing::Test {
    std::filesystem::path dir = freshTestDir("wavreader_");
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto p = (dir / name).string();
        OutputFile out;
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
        // form.
        EXPECT_TRUE(out.open(p) && out.write(bytes) && out.close());
        return p;
    }
};

TEST_F(WavReaderTest, TheAppsOwnFileReadsBackExactly) {
    for (const int rate : {44100, 48000, 32000}) {
        auto b = canonical(1000);
        put32(b, 24, static_cast<uint32_t>(rate));
        put32(b, 28, static_cast<uint32_t>(rate) * 4);
        WavReader r;
        const auto opened = r.open(write("ok.wav", b));
        ASSERT_TRUE(opened) << opened.failure().describe();
        EXPECT_EQ(r.sampleRate(), rate);
        EXPECT_EQ(r.channels(), 2);
        EXPECT_EQ(r.bitsPerSample(), 16);
        EXPECT_EQ(r.frames(), 1000);
        std::vector<int16_t> pcm(2 * 10);
        const auto read = r.readFrames(990, 10, pcm.data());
        ASSERT_TRUE(read) << read.failure().describe();
        EXPECT_EQ(std::memcmp(pcm.data(), b.data() + 44 + 990 * 4, pcm.size() * 2), 0);
        const auto outside = r.readFrames(995, 10, pcm.data());
        ASSERT_FALSE(outside);
        EXPECT_NE(outside.failure().userMessage.find("outside"), std::string::npos);
    }
    // An empty recording (a bare header) opens with no frames.
    WavReader r;
    const auto opened = r.open(write("empty.wav", canonical(0)));
    ASSERT_TRUE(opened) << opened.failure().describe();
    EXPECT_EQ(r.frames(), 0);
}

TEST_F(WavReaderTest, ForeignFilesAreRefusedWithTheCause) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        const char* cause;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "shorter than a WAV header (0 bytes)"},
        {"not RIFF", [](auto& b) { std::memcpy(b.data(), "RIFX", 4); }, "not a RIFF/WAVE file"},
        {"not WAVE", [](auto& b) { std::memcpy(b.data() + 8, "AVI ", 4); }, "not a RIFF/WAVE file"},
        {"extended format chunk", [](auto& b) { put32(b, 16, 18); }, "not a plain 44-byte WAV header"},
        {"another chunk first", [](auto& b) { std::memcpy(b.data() + 36, "LIST", 4); },
         "not a plain 44-byte WAV header"},
        {"float samples", [](auto& b) { put16(b, 20, 3); }, "not 16-bit PCM (format 3, 16 bits"},
        {"8-bit samples",
         [](auto& b) {
             put16(b, 34, 8);
             put16(b, 32, 2);
         },
         "not 16-bit PCM (format 1, 8 bits"},
        {"mono",
         [](auto& b) {
             put16(b, 22, 1);
             put16(b, 32, 2);
             put32(b, 28, 88200);
         },
         "1 channel(s); stereo expected"},
        {"six channels", [](auto& b) { put16(b, 22, 6); }, "has 6 channels"},
        {"22050 Hz",
         [](auto& b) {
             put32(b, 24, 22050);
             put32(b, 28, 88200);
         },
         "sample rate 22050 Hz"},
        {"wrong byte rate", [](auto& b) { put32(b, 28, 1234); }, "inconsistent block align or byte rate"},
        {"wrong RIFF size", [](auto& b) { put32(b, 4, 99); }, "RIFF size that does not match"},
        {"half a frame",
         [](auto& b) {
             put32(b, 40, 4002);
             put32(b, 4, 4038);
             b.resize(44 + 4002);
         },
         "not a whole number of frames"},
        {"truncated", [](auto& b) { b.resize(b.size() - 100); },
         "truncated: the header announces 4000 data bytes"},
        {"trailing data",
         [](auto& b) {
             b.insert(b.end(), {'L', 'I', 'S', 'T'});
         },
         "other data after its samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = canonical(1000);
        c.change(b);
        const auto p = write("foreign.wav", b);
        WavReader r;
        const auto opened = r.open(p);
        ASSERT_FALSE(opened);
        EXPECT_FALSE(r.isOpen());
        const std::string& why = opened.failure().userMessage;
        EXPECT_EQ(why.rfind("Cannot read WAV file " + p + ": ", 0), 0u) << why;
        EXPECT_NE(why.find(c.cause), std::string::npos) << why;
    }
    WavReader r;
    const auto missing = r.open((dir / "missing.wav").string());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.failure().userMessage.find("No such file or directory"), std::string::npos);
    const auto folder = r.open(dir.string());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.failure().userMessage.find("not a regular file"), std::string::npos);
}

}  // namespace
