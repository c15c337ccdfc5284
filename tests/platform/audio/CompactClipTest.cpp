// Compact clips: the samples come back exactly as they went in, whatever the signal, length or
// range read, built whole or a piece at a time; and the mixer's output from compact clips is the
// output from plain ones, bit for bit, at every speed, through gain ramps and loops.
#include <cstring>

#include "platform/audio/AudioTestKit.h"
#include "platform/audio/PcmBlocks.h"
#include "platform/audio/Timeline.h"

using namespace vz::audiotest;

namespace {

uint32_t next(uint32_t& x) {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
}

struct Signal {
    const char* name;
    int channels;
    int64_t frames;
    std::function<int16_t(int64_t frame, int channel, uint32_t& rng)> sample;
};

std::vector<int16_t> make(const Signal& s) {
    std::vector<int16_t> out(static_cast<size_t>(s.frames * s.channels));
    uint32_t rng = 7;
    for (int64_t f = 0; f < s.frames; ++f)
        for (int c = 0; c < s.channels; ++c)
            out[static_cast<size_t>(f * s.channels + c)] = s.sample(f, c, rng);
    return out;
}

const std::vector<Signal>& signals() {
    static const std::vector<Signal> all = {
        {"silence", 2, 3000, [](int64_t, int, uint32_t&) -> int16_t { return 0; }},
        // The largest prediction errors there are: full scale, flipping every sample.
        {"full-scale flips", 2, 2100,
         [](int64_t f, int c, uint32_t&) -> int16_t {
             return (f + c) % 2 ? int16_t{32767} : int16_t{-32768};
         }},
        {"full-range noise", 2, 4097,
         [](int64_t, int, uint32_t& r) {
             return static_cast<int16_t>(static_cast<int>(next(r) & 0xFFFF) - 32768);
         }},
        {"quiet sine", 2, 5000,
         [](int64_t f, int c, uint32_t&) {
             return static_cast<int16_t>(
                 std::lround(3000 * std::sin(0.01 * static_cast<double>(f) * (c + 1))));
         }},
        {"mono steps", 1, 1025,
         [](int64_t f, int, uint32_t&) { return static_cast<int16_t>(f / 64 % 2 ? -20000 : 20000); }},
        {"one frame", 2, 1,
         [](int64_t, int c, uint32_t&) { return static_cast<int16_t>(c ? -32768 : 32767); }},
        {"a group and one", 1, 65,
         [](int64_t f, int, uint32_t&) { return static_cast<int16_t>(f * 500 - 16000); }},
        {"a block exactly", 2, 1024,
         [](int64_t f, int c, uint32_t&) { return static_cast<int16_t>(f * (c ? 31 : -29)); }},
    };
    return all;
}

TEST(CompactClip, EverySampleComesBackAsItWentInFromAnyRange) {
    for (const Signal& s : signals()) {
        SCOPED_TRACE(s.name);
        const auto in = make(s);
        const PcmBlocks coded(in, s.channels);
        ASSERT_EQ(coded.frames(), s.frames);
        std::vector<int16_t> out(in.size(), 1234);
        coded.decode(0, s.frames, out.data());
        ASSERT_EQ(out, in);
        // Ranges starting and ending anywhere, across blocks and groups.
        uint32_t rng = 99;
        for (int k = 0; k < 200; ++k) {
            const int64_t from = next(rng) % s.frames;
            const int64_t n = 1 + next(rng) % (s.frames - from);
            std::vector<int16_t> part(static_cast<size_t>(n * s.channels));
            coded.decode(from, n, part.data());
            ASSERT_TRUE(std::equal(part.begin(), part.end(), in.begin() + from * s.channels))
                << from << "+" << n;
        }
    }
}

TEST(CompactClip, BuiltPieceByPieceItHoldsWhatBuiltWholeHolds) {
    for (const Signal& s : signals()) {
        SCOPED_TRACE(s.name);
        const auto in = make(s);
        const PcmBlocks whole(in, s.channels);
        PcmBlocks pieces(s.channels);
        uint32_t rng = 5;
        for (int64_t at = 0; at < s.frames;) {
            const int64_t n = std::min<int64_t>(s.frames - at, 1 + next(rng) % 3000);
            pieces.append(std::span<const int16_t>(in).subspan(static_cast<size_t>(at * s.channels),
                                                               static_cast<size_t>(n * s.channels)));
            at += n;
        }
        pieces.finish();
        ASSERT_EQ(pieces.frames(), whole.frames());
        EXPECT_EQ(pieces.bytes(), whole.bytes());
        std::vector<int16_t> out(in.size());
        pieces.decode(0, s.frames, out.data());
        EXPECT_EQ(out, in);
    }
}

TEST(CompactClip, AClipReadsAndConvertsAlikeHeldEitherWay) {
    for (int ch : {1, 2}) {
        auto plain = noiseClip(3001, ch, 4, 30000);
        auto compact = AudioClip::compactCopy(plain);
        ASSERT_TRUE(compact && compact->compact());
        EXPECT_EQ(compact->frames(), plain->frames());
        EXPECT_EQ(compact->channels(), ch);
        EXPECT_EQ(compact->pcmBytes(), plain->pcmBytes());
        EXPECT_EQ(AudioClip::compactCopy(compact), compact);
        std::vector<int16_t> a(static_cast<size_t>(1500 * ch)), b(a.size());
        plain->read(1000, 1500, a.data());
        compact->read(1000, 1500, b.data());
        EXPECT_EQ(a, b);
        std::vector<float> fa(static_cast<size_t>(2500 * ch)), fb(fa.size());
        EXPECT_TRUE(plain->getData(fa.data(), Frames(1000), Frames(2500)));  // past the end reads 0
        EXPECT_TRUE(compact->getData(fb.data(), Frames(1000), Frames(2500)));
        EXPECT_EQ(fa, fb);
    }
}

// One timeline rendered from plain clips, then from the same clips held compact.
class CompactMixTest : public EngineTest {
protected:
    static constexpr int64_t kBar = 20140;
    void SetUp() override {
        director = engine->createDirector("grid");
        for (int r = 0; r < 3; ++r) rows.push_back(engine->createSource("row" + std::to_string(r)));
        clips = {noiseClip(kBar, 2, 1, 12000), noiseClip(kBar * 5 / 2, 1, 2, 9000),
                 noiseClip(kBar * 2 + 17, 2, 3, 20000)};
    }
    std::vector<float> render(bool compact, double speed, bool loop, int64_t frames) {
        auto timeline = std::make_shared<Timeline>();
        for (int r = 0; r < 3; ++r) {
            timeline->addTrack();
            director->setBinding(r, rows[static_cast<size_t>(r)]);
        }
        auto held = [&](size_t i) { return compact ? AudioClip::compactCopy(clips[i]) : clips[i]; };
        EXPECT_TRUE(timeline->addClipAtFrame(0, held(0), Frames(0)));
        EXPECT_TRUE(timeline->addClipAtFrame(0, held(0), Frames(3 * kBar)));
        EXPECT_TRUE(timeline->addClipAtFrame(1, held(1), Frames(kBar + 333)));
        EXPECT_TRUE(timeline->addClipAtFrame(2, held(2), Frames(2 * kBar)));
        EXPECT_TRUE(director->setTimeline(timeline));
        director->setWrapMode(loop ? Director::WrapMode::Loop : Director::WrapMode::None);
        director->setSpeed(speed);
        rows[0]->setGain(1.0f);  // while nothing plays: at once
        rows[2]->setGain(0.5f);
        EXPECT_TRUE(director->play());
        auto out = pull(frames / 2, 512);
        rows[0]->setGain(1.3f);  // a ramp while it plays
        auto rest = pull(frames - frames / 2, 735);
        out.insert(out.end(), rest.begin(), rest.end());
        director->stop();
        pull(735);
        return out;
    }
    Director* director = nullptr;
    std::vector<AudioSource*> rows;
    std::vector<std::shared_ptr<const AudioClip>> clips;
};

TEST_F(CompactMixTest, TheMixIsTheSameBitForBitAtEverySpeed) {
    for (double speed : {1.0, 2.0, 0.5, 0.37, 1.61}) {
        for (bool loop : {false, true}) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << (loop ? " looping" : ""));
            const int64_t frames = kBar * 6;
            const auto plain = render(false, speed, loop, frames);
            const auto compact = render(true, speed, loop, frames);
            ASSERT_EQ(plain.size(), compact.size());
            EXPECT_EQ(std::memcmp(plain.data(), compact.data(), plain.size() * sizeof(float)), 0);
            float loudest = 0;
            for (float v : plain) loudest = std::max(loudest, std::fabs(v));
            EXPECT_GT(loudest, 0.1f);  // the clips were heard
        }
    }
}

}  // namespace
