// The capture ring and the headless microphone: absolute positions, wrap-around reads, overrun,
// the sources it hears (a file from its start at each capture, the final mix delayed), its
// stamps on the output's clock, and a device that goes away. One thread writes, another reads
// (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/mic/MicRing.h"
#include "platform/mic/Microphone.h"
#include "platform/mic/headless/HeadlessMicBackend.h"
#include "support/TempDir.h"
#include "support/WavTestFiles.h"

namespace {

using namespace vz::platform;

// The values repeat every 1000 samples, so within such a span each one tells its absolute
// position.
std::vector<float> ramp(int n, int from = 0) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<float>((from + i) % 1000) / 1000.f;
    return v;
}

TEST(MicRing, CountsAbsolutePositionsAndReadsAcrossTheEnd) {
    MicRing ring(100, 100);
    ring.write(ramp(130).data(), 130);
    // 130 samples into 100 cells: the count keeps growing while the position wraps to 130 - 100 =
    // 30. The oldest sample still held is also number 30, so a read from 30 is whole and one from
    // 29 is not.
    EXPECT_EQ(ring.written(), 130);
    EXPECT_EQ(ring.position(), 30);
    std::vector<float> out(40);
    ring.read(out.data(), 40, 80);  // 80..119: the ring's tail (80..99), then its head
    EXPECT_EQ(out, ramp(40, 80));
    EXPECT_FALSE(ring.overrun(30));
    EXPECT_TRUE(ring.overrun(29));  // sample 29 was written over by sample 129
}

TEST(MicRing, ReaderOnAnotherThreadSeesWholeSamplesBehindTheWriter) {
    MicRing ring(44100, 4 * 44100);  // longer than all that is written: never overrun
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::vector<float> block(512);
        for (int b = 0; b < 300; ++b) {
            // Each sample holds its own index. The largest, 153599, is below 2^24, so a float
            // stores it exactly and the reader can compare with equality.
            for (int i = 0; i < 512; ++i) block[static_cast<size_t>(i)] = static_cast<float>(b * 512 + i);
            ring.write(block.data(), 512);
        }
        // Set after the last write, so a reader that sees it also sees the final count in
        // written().
        done = true;
    });
    int64_t read = 0;
    std::vector<float> chunk(441);
    int bad = 0;
    // done is tested before written(): once it is true the count no longer changes, and the loop
    // drains the full chunks that remain before it ends.
    while (!done || read + 441 <= ring.written()) {
        if (read + 441 > ring.written()) continue;
        ring.read(chunk.data(), 441, read);
        // Mismatches are counted rather than asserted, so that the loop runs on and the writer is
        // joined before any check can leave the test.
        for (int i = 0; i < 441; ++i) bad += chunk[static_cast<size_t>(i)] != static_cast<float>(read + i);
        read += 441;
    }
    writer.join();
    EXPECT_EQ(bad, 0);
    // 153600 samples hold 348 full chunks, 153468 samples; the last 132 are left unread.
    EXPECT_EQ(read, 300 * 512 / 441 * 441);
}

TEST(HeadlessMic, FileSourcePlaysFromItsStartAtEachCaptureThenSilence) {
    vz::test::TempDir dir("mic");
    const std::string wav = (dir.path / "voice.wav").string();
    // 16-bit samples are scaled by 32768, so these read back as 0.5, -0.5 and 0.25.
    vz::test::writeMonoWav(wav, {16384, -16384, 8192});
    HeadlessMicSource src;
    src.kind = HeadlessMicSource::Kind::File;
    src.file = wav;
    HeadlessMicBackend mic(src);
    ASSERT_TRUE(mic.sourceReady());
    ASSERT_EQ(mic.devices(), std::vector<std::string>{HeadlessMicBackend::kDeviceName});
    // The second take must hear the same three values again: a source that went on from where the
    // first take ended would give silence.
    for (int take = 0; take < 2; ++take) {
        auto ring = mic.start(HeadlessMicBackend::kDeviceName, 1, 44100);
        ASSERT_TRUE(ring);
        // Two samples more than the file holds, to hear what follows its end.
        mic.pump(5);
        std::vector<float> got(5);
        ring->read(got.data(), 5, 0);
        EXPECT_EQ(got, (std::vector<float>{0.5f, -0.5f, 0.25f, 0, 0})) << "take " << take;
        mic.end(HeadlessMicBackend::kDeviceName);
        EXPECT_FALSE(mic.isRecording(HeadlessMicBackend::kDeviceName));
    }
}

TEST(HeadlessMic, UnreadableFileIsSilenceAndSaysSo) {
    HeadlessMicSource src;
    src.kind = HeadlessMicSource::Kind::File;
    src.file = "/nonexistent/voice.wav";
    HeadlessMicBackend mic(src);
    EXPECT_FALSE(mic.sourceReady());
    auto ring = mic.start(HeadlessMicBackend::kDeviceName, 1, 44100);
    ASSERT_TRUE(ring);
    mic.pump(3);
    // Filled with ones first, so the zeros expected below must come from the ring.
    std::vector<float> got(3, 1.f);
    ring->read(got.data(), 3, 0);
    EXPECT_EQ(got, std::vector<float>(3, 0.f));
}

TEST(HeadlessMic, LoopbackHearsTheMixLateByItsDelayOnTheOutputClock) {
    HeadlessMicSource src;
    src.kind = HeadlessMicSource::Kind::Loopback;
    src.loopbackDelayMs = 10;  // 441 samples
    HeadlessMicBackend mic(src);
    // Ties the ring to the output's clock: the capture started next has its sample 0 at output
    // frame 1000.
    mic.alignToOutputFrame(1000);
    auto ring = mic.start(HeadlessMicBackend::kDeviceName, 1, 44100);
    ASSERT_TRUE(ring);
    std::vector<float> mix(2 * 1000, 0.f);
    mix[2 * 7] = 0.5f;  // a click at frame 7, left only: heard as its channel mean
    mic.onFinalMix(mix.data(), 1000, 2);
    std::vector<float> got(1000);
    ring->read(got.data(), 1000, 0);
    // The click moves from frame 7 to sample 441 + 7 = 448, and the mean of 0.5 and a silent right
    // channel is 0.25.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], i == 441 + 7 ? 0.25f : 0.f) << i;
    // Ring sample 0 was heard with output frame 1000.
    EXPECT_EQ(mic.sampleAtSeconds(1000 / 44100.0), 0);
    // The loopback delay is not part of this mapping: output frame 1500 is sample 1500 - 1000 =
    // 500.
    EXPECT_EQ(mic.sampleAtSeconds(1500 / 44100.0), 500);
}

TEST(HeadlessMic, NoneListsNothingAndUnpluggedStopsCapturing) {
    HeadlessMicBackend none(HeadlessMicSource{});
    EXPECT_TRUE(none.devices().empty());
    EXPECT_EQ(none.start(HeadlessMicBackend::kDeviceName, 1, 44100), nullptr);

    HeadlessMicSource tone;
    tone.kind = HeadlessMicSource::Kind::Tone;
    HeadlessMicBackend mic(tone);
    auto ring = mic.start(HeadlessMicBackend::kDeviceName, 1, 44100);
    ASSERT_TRUE(ring);
    mic.pump(100);
    mic.unplug();
    EXPECT_FALSE(mic.isRecording(HeadlessMicBackend::kDeviceName));
    EXPECT_TRUE(mic.devices().empty());
    mic.pump(100);
    // The ring is still held here after the device is gone, and what was captured before stays
    // countable.
    EXPECT_EQ(ring->written(), 100);  // nothing more arrives
}

TEST(Microphone, WithNoBackendThereIsNoMicrophone) {
    // The backend is static state, and it stays null after this test.
    Microphone::setBackend(nullptr);
    EXPECT_TRUE(Microphone::devices().empty());
    EXPECT_EQ(Microphone::start("anything", 1, 44100), nullptr);
    EXPECT_EQ(Microphone::getPosition("anything"), 0);
}

}  // namespace
