// A track's gain as heard: a change while the timeline plays ramps over Mixer::kGainRampFrames
// with no step larger than the ramp allows; a change while nothing plays applies at once; and
// with the limiter on, the final mix is the limiter's pass over the plain mix, late by its delay.
#include <cmath>

#include "platform/audio/AudioTestKit.h"
#include "platform/audio/Timeline.h"
#include "platform/audio/TruePeakLimiter.h"

using namespace vz::audiotest;

namespace {

// A clip of one constant value, so the gain is read straight off the output.
std::shared_ptr<const AudioClip> dcClip(int64_t frames, int16_t value) {
    return AudioClip::fromSamples(std::vector<int16_t>(static_cast<size_t>(frames * 2), value), 2, "dc");
}

class TrackGainTest : public EngineTest {
protected:
    void SetUp() override {
        director = engine->createDirector("grid");
        row = engine->createSource("row");
        timeline = std::make_shared<Timeline>();
        timeline->addTrack();
        director->setBinding(0, row);
    }
    Director* director = nullptr;
    AudioSource* row = nullptr;
    std::shared_ptr<Timeline> timeline;
};

TEST_F(TrackGainTest, AChangeWhilePlayingRampsWithoutAStepAndOneWhilePausedAppliesAtOnce) {
    constexpr float kLevel = 16384 / 32768.0f;
    ASSERT_TRUE(timeline->addClipAtFrame(0, dcClip(44100 * 4, 16384), Frames(0)));
    ASSERT_TRUE(director->setTimeline(timeline));
    row->setGain(0.25f);  // before the play: no ramp from 1
    ASSERT_TRUE(director->play());
    auto out = pull(735 * 2);
    EXPECT_FLOAT_EQ(out[0], 0.25f * kLevel);
    struct Case {
        float to;
        int block;
    };
    // Up, down to silence, to the maximum, within blocks of different sizes.
    for (const Case& c : {Case{1.0f, 735}, Case{0.0f, 64}, Case{1.5f, 1000}, Case{0.5f, 735}}) {
        SCOPED_TRACE(c.to);
        const float from = out[out.size() - 1] / kLevel;
        row->setGain(c.to);
        out = pull(Mixer::kGainRampFrames * 3, c.block);
        const float allowed = std::fabs(c.to - from) * kLevel / Mixer::kGainRampFrames * 1.01f + 1e-7f;
        float prev = from * kLevel;
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_LE(std::fabs(out[i] - prev), allowed) << "frame " << i / 2;
            prev = out[i];
        }
        EXPECT_NE(out[0], c.to * kLevel);                                                 // not a jump
        EXPECT_FLOAT_EQ(out[2 * Mixer::kGainRampFrames], std::min(1.0f, c.to * kLevel));  // there in time
    }
    director->pause();
    pull(735);
    row->setGain(1.0f);
    ASSERT_TRUE(director->play());
    out = pull(735);
    EXPECT_FLOAT_EQ(out[0], kLevel);
}

TEST_F(TrackGainTest, WithTheLimiterOnTheFinalMixIsItsPassOverThePlainMixLateByItsDelay) {
    // Loud noise on two tracks: the plain sum goes well past full scale.
    timeline->addTrack();
    auto second = engine->createSource("row 2");
    director->setBinding(1, second);
    auto a = noiseClip(30000, 2, 11, 30000), b = noiseClip(20000, 2, 12, 30000);
    ASSERT_TRUE(timeline->addClipAtFrame(0, a, Frames(0)));
    ASSERT_TRUE(timeline->addClipAtFrame(1, b, Frames(5000)));
    ASSERT_TRUE(director->setTimeline(timeline));
    second->setGain(1.2f);
    std::vector<float> plain(30000 * 2);
    for (int64_t i = 0; i < 30000; ++i)
        for (int c = 0; c < 2; ++c) {
            float v = a->samples()[static_cast<size_t>(2 * i + c)] * (1.0f * (1.0f / 32768.0f));
            if (i >= 5000 && i < 25000)
                v += b->samples()[static_cast<size_t>(2 * (i - 5000) + c)] * (1.2f * (1.0f / 32768.0f));
            plain[static_cast<size_t>(2 * i + c)] = v;
        }
    TruePeakLimiter reference;
    reference.processAligned(plain.data(), 30000);
    engine->mixer().setLimiter(true);
    EXPECT_EQ(engine->mixer().latencyFrames(), TruePeakLimiter::kLatencyFrames);
    ASSERT_TRUE(director->play());
    const auto out = pull(30000 + 735 * 2);
    const size_t late = 2 * TruePeakLimiter::kLatencyFrames;
    for (size_t i = 0; i < late; ++i) EXPECT_EQ(out[i], 0.0f);
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(out[i + late], std::clamp(plain[i], -1.0f, 1.0f)) << i;
    engine->mixer().setLimiter(false);
    EXPECT_EQ(engine->mixer().latencyFrames(), 0);
}

}  // namespace
