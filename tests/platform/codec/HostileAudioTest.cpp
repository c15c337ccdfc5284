// Audio whose headers lie or which runs far longer than it may: what a header claims never sizes
// an allocation, and a limit stops the decoding soon after it is passed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec/AudioDecoder.h"
#include "platform/codec/TestAudioFiles.h"
#include "platform/core/Log.h"
#include "support/PeakMemory.h"

using namespace vz::platform;
namespace ta = vz::testaudio;

namespace {

std::vector<uint8_t> encoded(const std::string& path, int format, int64_t frames) {
    EXPECT_TRUE(ta::writeSndfile(path, format, 44100, 2, ta::sine(44100, 2, frames)));
    return ta::readBytes(path);
}

// A FLAC whose STREAMINFO claims 2^36 - 1 samples (the field's largest value, 256 GB as 16-bit
// stereo) while it holds one second.
std::vector<uint8_t> flacClaimingTwoToThe36(const std::string& path) {
    auto b = encoded(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100);
    // "fLaC", a block header, then STREAMINFO: total samples are the low 36 bits of bytes 21..25.
    b[21] = static_cast<uint8_t>(b[21] | 0x0f);
    for (int i = 22; i < 26; ++i) b[i] = 0xff;
    return b;
}

// A WAV whose data chunk claims four gigabytes.
std::vector<uint8_t> wavClaimingFourGigabytes(const std::string& path) {
    auto b = encoded(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100);
    for (size_t i = 12; i + 8 <= b.size();
         i += 8 + (b[i + 4] | b[i + 5] << 8 | b[i + 6] << 16 | b[i + 7] << 24)) {
        if (std::string(b.begin() + i, b.begin() + i + 4) == "data") {
            for (int k = 4; k < 8; ++k) b[i + k] = 0xff;
            break;
        }
    }
    return b;
}

TEST(HostileAudio, LyingHeadersAndOverlongAudioStayWithinTheirBounds) {
    const auto dir = ta::freshTestDir("hostile-audio-");
    auto path = [&](const char* name) { return (dir / name).string(); };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t maxFrames;
        bool decodes;
        bool exceeded;
    };
    Log::setEcho(false);
    const Case cases[] = {
        {"flac claiming 2^36 samples", flacClaimingTwoToThe36(path("claim.flac")), 0, true, false},
        {"flac claiming 2^36 samples, limited", flacClaimingTwoToThe36(path("claim2.flac")), 88200, true,
         false},
        {"wav claiming 4 GB", wavClaimingFourGigabytes(path("claim.wav")), 0, true, false},
        {"ogg of a minute, limited to two seconds",
         encoded(path("long.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100 * 60), 88200, false, true},
        {"mp3 of a minute, limited to two seconds", ta::encodeMp3(44100, 2, ta::sine(44100, 2, 44100 * 60)),
         88200, false, true},
        {"flac of a minute, limited to two seconds",
         encoded(path("long.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100 * 60), 88200, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vz::test::PeakMemory peak;
        AudioDecoder::Limit limit{c.maxFrames};
        auto decoded =
            AudioDecoder::decodeMemoryAs(c.bytes, c.name, 44100, 2, c.maxFrames > 0 ? &limit : nullptr);
        EXPECT_EQ(decoded.has_value(), c.decodes);
        EXPECT_EQ(limit.exceeded, c.exceeded);
        if (decoded) {
            EXPECT_EQ(decoded->frames(), 44100);  // what is there, not what was claimed
        }
        // A minute of 16-bit stereo is 10 MiB; two seconds and a decoding block are far less.
        EXPECT_TRUE(peak.under(8.0)) << peak.growthMiB() << " MiB";
    }
    Log::setEcho(true);
}

}  // namespace
