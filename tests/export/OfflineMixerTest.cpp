// The offline mix: whole bars per column, voice tails, nothing past the last column, the clamp of
// the columns that received audio only, and the buffer's size from the timeline's length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "export/OfflineMixer.h"
#include "platform/audio/AudioClip.h"

namespace {

using orlenti::Vesmira::comp::TrackList::OfflineMixer;
using vz::platform::AudioClip;

constexpr int kBar = 1000;  // frames per bar in these cases

// A stereo clip of `frames` frames, every sample `value` (as int16).
std::shared_ptr<const AudioClip> constant(int64_t frames, int16_t value) {
    return AudioClip::fromSamples(std::vector<int16_t>(static_cast<size_t>(frames) * 2, value), 2);
}

float at(const OfflineMixer& m, int col, int frame, int channel = 0) {
    return m.buffer()[static_cast<size_t>(col) * 2 * kBar + static_cast<size_t>(frame) * 2 +
                      static_cast<size_t>(channel)];
}

bool columnIsExactZero(const OfflineMixer& m, int col) {
    for (int i = 0; i < 2 * kBar; ++i) {
        const float v = m.buffer()[static_cast<size_t>(col) * 2 * kBar + static_cast<size_t>(i)];
        if (std::signbit(v) || v != 0.0f) return false;
    }
    return true;
}

TEST(OfflineMixerTest, FourBarLoopAtColumn146FillsTheLastThreeColumnsOnly) {
    OfflineMixer m;
    m.reset(kBar, 150 * kBar);  // the timeline runs to the loop's end, one bar past the grid
    std::vector<float> cell;
    EXPECT_EQ(m.addCell(*constant(4 * kBar, 16384), 146, false, cell), 3);
    for (int c : {146, 147, 148}) {
        EXPECT_EQ(m.mixInfo()[static_cast<size_t>(c)], 1) << c;
        EXPECT_FLOAT_EQ(at(m, c, 0), 0.5f) << c;
        EXPECT_FLOAT_EQ(at(m, c, kBar - 1, 1), 0.5f) << c;
    }
    EXPECT_EQ(m.mixInfo()[145], 0);
    // The fourth bar would be column 149: it is dropped, the buffer past the grid stays silent.
    ASSERT_GE(m.buffer().size(), size_t(150) * 2 * kBar);
    for (size_t i = size_t(149) * 2 * kBar; i < m.buffer().size(); ++i) ASSERT_EQ(m.buffer()[i], 0.0f) << i;
}

TEST(OfflineMixerTest, RegularLoopsKeepWholeBarsAndRecordingsKeepTheirTail) {
    struct Case {
        const char* what;
        int64_t frames;
        bool voice;
        int touched;
        int tailSamples;  // frames of the column after the whole bars that carry audio
    } cases[] = {
        {"regular 2.5 bars", 5 * kBar / 2, false, 2, 0},
        {"voice 2.5 bars", 5 * kBar / 2, true, 3, kBar / 2},
        {"regular exactly 2 bars", 2 * kBar, false, 2, 0},
        {"voice exactly 2 bars", 2 * kBar, true, 2, 0},
        {"voice shorter than a bar", kBar / 4, true, 1, kBar / 4},
        {"regular shorter than a bar", kBar / 4, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfflineMixer m;
        m.reset(kBar, 10 * kBar);
        std::vector<float> cell;
        EXPECT_EQ(m.addCell(*constant(c.frames, 8192), 3, c.voice, cell), c.touched);
        const int whole = static_cast<int>(c.frames / kBar);
        for (int j = 0; j < whole; ++j) EXPECT_FLOAT_EQ(at(m, 3 + j, kBar - 1), 0.25f);
        const int tailCol = 3 + whole;
        for (int f = 0; f < kBar; ++f) {
            const float want = f < c.tailSamples ? 0.25f : 0.0f;
            if (at(m, tailCol, f) != want || at(m, tailCol, f, 1) != want) {
                ADD_FAILURE() << "frame " << f << " of the column after the bars: " << at(m, tailCol, f);
                break;
            }
        }
        EXPECT_EQ(m.mixInfo()[static_cast<size_t>(tailCol)], c.tailSamples > 0 ? 1 : 0);
    }
}

TEST(OfflineMixerTest, VoiceTailPastTheLastColumnIsLeftOut) {
    OfflineMixer m;
    m.reset(kBar, 151 * kBar);
    std::vector<float> cell;
    EXPECT_EQ(m.addCell(*constant(kBar + kBar / 2, 8192), 148, true, cell), 1);
    EXPECT_EQ(m.mixInfo()[148], 1);
    for (size_t i = size_t(149) * 2 * kBar; i < m.buffer().size(); ++i) ASSERT_EQ(m.buffer()[i], 0.0f);
}

TEST(OfflineMixerTest, SumsAreClampedInTouchedColumnsAndUntouchedColumnsStayExactZeros) {
    // 26214 / 32768 is just under 0.8.
    struct Case {
        int layers;
        float want;
    } cases[] = {{1, 26214.0f / 32768.0f}, {2, 1.0f}, {3, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        OfflineMixer m;
        m.reset(kBar, 6 * kBar);
        std::vector<float> cell;
        for (int i = 0; i < c.layers; ++i) m.addCell(*constant(kBar, 26214), 2, false, cell);
        m.addCell(*constant(kBar, -26214), 4, false, cell);
        m.addCell(*constant(kBar, -26214), 4, false, cell);
        m.clampTouched();
        EXPECT_EQ(at(m, 2, 0), c.want);
        EXPECT_EQ(at(m, 2, kBar - 1, 1), c.want);
        EXPECT_EQ(at(m, 4, 10), -1.0f);
        for (int col : {0, 1, 3, 5}) EXPECT_TRUE(columnIsExactZero(m, col)) << col;
    }
}

TEST(OfflineMixerTest, AClampLeavesValuesOutsideTouchedColumnsAlone) {
    // Only the mix writes into the buffer; a value planted in an untouched column shows that the
    // clamp pass never visits it.
    OfflineMixer m;
    m.reset(kBar, 3 * kBar);
    std::vector<float> cell;
    m.addCell(*constant(kBar, 100), 0, false, cell);
    m.buffer()[size_t(2) * 2 * kBar] = 3.0f;
    m.clampTouched();
    EXPECT_EQ(m.buffer()[size_t(2) * 2 * kBar], 3.0f);
}

TEST(OfflineMixerTest, MonoLoopsAreMixedOnBothChannels) {
    OfflineMixer m;
    m.reset(kBar, 2 * kBar);
    auto mono = AudioClip::fromSamples(std::vector<int16_t>(kBar, 16384), 1);
    ASSERT_NE(mono, nullptr);
    std::vector<float> cell;
    m.addCell(*mono, 1, false, cell);
    EXPECT_FLOAT_EQ(at(m, 1, 5, 0), 0.5f);
    EXPECT_FLOAT_EQ(at(m, 1, 5, 1), 0.5f);
}

TEST(OfflineMixerTest, CellBufferIsOneBarAndReused) {
    OfflineMixer m;
    m.reset(kBar, 4 * kBar);
    std::vector<float> cell(7, 1.0f);  // a buffer of another pack is replaced
    m.addCell(*constant(2 * kBar, 1), 0, false, cell);
    EXPECT_EQ(cell.size(), size_t(2) * kBar);
    const float* data = cell.data();
    m.addCell(*constant(kBar, 1), 2, false, cell);
    EXPECT_EQ(cell.data(), data);
}

TEST(OfflineMixerTest, BufferSizeFollowsTheTimelineLength) {
    struct Case {
        double seconds;
        int64_t total;
        int barSamples;
        int64_t bars;
    } cases[] = {
        {1.0, 44100, 44100, 2},             // 1 + 0.5 -> 2 (even)
        {2.0, 88200, 44100, 2},             // 2 + 0.5 -> 2 (even), exactly enough
        {3.0, 132300, 44100, 4},            // 3 + 0.5 -> 4 (even)
        {1.6 * 149, 10513440, 70560, 150},  // a full grid of 1.6 s bars
        {0.75, 33076, 44100, 1},            // 33075.5 goes to the even 33076
        {1.25, 55126, 44100, 2},            // 55125.5 goes to the even 55126
        {0.0, 0, 44100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(OfflineMixer::totalSamplesOf(c.seconds), c.total);
        EXPECT_EQ(OfflineMixer::barsFor(c.total, c.barSamples), c.bars);
        OfflineMixer m;
        m.reset(c.barSamples, c.total);
        EXPECT_GE(m.buffer().size(), static_cast<size_t>(2 * c.total));
        EXPECT_EQ(m.exportSamples().size(), static_cast<size_t>(2 * c.total));
    }
}

TEST(OfflineMixerTest, TakingTheSamplesCutsThemToTheTimeline) {
    OfflineMixer m;
    m.reset(kBar, kBar + 10);
    std::vector<float> cell;
    m.addCell(*constant(2 * kBar, 16384), 0, false, cell);
    std::vector<float> s = m.takeExportSamples();
    EXPECT_EQ(s.size(), size_t(2) * (kBar + 10));
    EXPECT_FLOAT_EQ(s.back(), 0.5f);
}

TEST(OfflineMixerTest, CellsWithTheirClipsHeldMixToTheSameBits) {
    // Many cells of odd clips: noise (sums whose rounding depends on their order), mono, a voice
    // tail, loops running past the last column, cells overlapping in a column. Mixed once cell by
    // cell and once with the clips held (summed later, column by column on several threads), with
    // cells of both kinds in between: the buffers are equal to the bit.
    std::mt19937 rng(5);
    auto noise = [&](int64_t frames, int channels) {
        std::vector<int16_t> s(static_cast<size_t>(frames * channels));
        for (auto& v : s) v = static_cast<int16_t>(static_cast<int>(rng() % 65536) - 32768);
        return AudioClip::fromSamples(std::move(s), channels);
    };
    struct Placed {
        std::shared_ptr<const AudioClip> clip;
        int col;
        bool voice, held;
    };
    std::vector<Placed> cells;
    for (int i = 0; i < 400; ++i) {
        const int64_t frames = i % 7 == 0 ? kBar * 2 + 333 : kBar * (1 << (rng() % 3));
        cells.push_back(
            {noise(frames, i % 5 == 0 ? 1 : 2), static_cast<int>(rng() % 149), i % 7 == 0, i % 9 != 0});
    }
    OfflineMixer one, held;
    one.reset(kBar, 150 * kBar);
    held.reset(kBar, 150 * kBar);
    std::vector<float> cellA, cellB;
    for (const auto& c : cells) {
        const int touched = one.addCell(*c.clip, c.col, c.voice, cellA);
        EXPECT_EQ(c.held ? held.addCell(c.clip, c.col, c.voice, cellB)
                         : held.addCell(*c.clip, c.col, c.voice, cellB),
                  touched);
    }
    cells.clear();  // only the mixer holds the clips now
    EXPECT_EQ(held.mixInfo(), one.mixInfo());
    one.clampTouched();
    held.clampTouched();
    ASSERT_EQ(held.buffer().size(), one.buffer().size());
    EXPECT_EQ(std::memcmp(held.buffer().data(), one.buffer().data(), one.buffer().size() * sizeof(float)), 0);
    EXPECT_EQ(cellB.size(), size_t(2) * kBar);
    // A reset drops what was held without summing it.
    held.reset(kBar, 2 * kBar);
    held.addCell(constant(kBar, 16384), 0, false, cellB);
    held.reset(kBar, 2 * kBar);
    EXPECT_TRUE(columnIsExactZero(held, 0));
    EXPECT_EQ(held.mixInfo()[0], 0);
}

}  // namespace
