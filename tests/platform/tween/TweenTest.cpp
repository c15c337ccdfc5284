/*
 * Drives tweens and sequences with hand-made frames and compares the values they write with ones
 * worked out from elapsed time. A tween reads its start through a getter and writes through a
 * setter, both bound to a local of the test, while a shared registry advances it on each update.
 * The tests mostly use linear easing so that the expected values are plain fractions. Frame
 * lengths such as 0.25 and 0.5 are exact in binary, which keeps boundaries from drifting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/Time.h"
#include "platform/tween/Tweens.h"

using namespace vz::platform;

namespace {

class TweenTest : public ::testing::Test {
protected:
    // The registry and the clock are static, so state would leak between tests. One test leaves
    // the time scale at 0.5, for instance, and later ones expect full speed.
    void SetUp() override {
        Tweens::clear();
        Time::reset();
    }
    // Tweens still registered here hold references to locals of a test body that has already
    // returned, so they must go before another update.
    void TearDown() override { Tweens::clear(); }

    // One frame of `dt` seconds through the frame clock.
    static void frame(float dt) {
        // The clock comes first: update steps the tweens by the frame time set here.
        Time::beginFrame(dt);
        Tweens::update();
    }

    // Both lambdas hold v by reference, so v must outlive the tween or the tween must be cleared
    // first.
    Tween floatTween(float& v, float end, float dur) {
        return Tweens::to<float>([&v] { return v; }, [&v](float x) { v = x; }, end, dur);
    }
};

TEST_F(TweenTest, EasesStartAndEndWhereTheyShould) {
    // Ease::Flash is left out because it ends at 0, not 1; it has its own checks below.
    const Ease all[] = {Ease::Linear,  Ease::InSine,    Ease::OutSine,    Ease::InOutSine, Ease::InQuad,
                        Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,  Ease::InOutCubic,
                        Ease::InQuart, Ease::OutQuart,  Ease::InOutQuart, Ease::OutBack,   Ease::OutFlash};
    for (Ease e : all) {
        EXPECT_NEAR(Easing::evaluate(e, 0), 0, 1e-5) << static_cast<int>(e);
        EXPECT_NEAR(Easing::evaluate(e, 1), 1, 1e-5) << static_cast<int>(e);
        EXPECT_NEAR(Easing::evaluate(e, 2), 1, 1e-5) << "clamped";
    }
    EXPECT_FLOAT_EQ(Easing::evaluate(Ease::Linear, 0.3f), 0.3f);
    // The press curve goes out and comes back.
    EXPECT_NEAR(Easing::evaluate(Ease::Flash, 0), 0, 1e-5);
    EXPECT_NEAR(Easing::evaluate(Ease::Flash, 0.5f), 1, 1e-5);
    EXPECT_NEAR(Easing::evaluate(Ease::Flash, 1), 0, 1e-5);
    // Ease-outs are ahead of linear in the middle; the default one is not linear.
    EXPECT_GT(Easing::evaluate(Ease::OutFlash, 0.3f), Easing::evaluate(Ease::OutQuad, 0.3f));
    EXPECT_GT(Easing::evaluate(Easing::defaultEase(), 0.5f), 0.5f);
    Ease parsed = Ease::Linear;
    EXPECT_TRUE(Easing::fromName("OutFlash", parsed));
    EXPECT_EQ(parsed, Ease::OutFlash);
    EXPECT_FALSE(Easing::fromName("Wobble", parsed));
}

TEST_F(TweenTest, ValueTweenStepsByFrameTimeCompletesAndDies) {
    float v = 0;
    int completes = 0, kills = 0;
    Tween t =
        floatTween(v, 2, 1).setEase(Ease::Linear).onComplete([&] { ++completes; }).onKill([&] { ++kills; });
    // From 0 to 2 in 1 s, a 0.25 s frame adds 0.5. The tween is still active before the fourth
    // frame and finished after it.
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f};
    for (float e : expected) {
        EXPECT_TRUE(t.isActive());
        frame(0.25f);
        EXPECT_NEAR(v, e, 1e-5);
    }
    EXPECT_TRUE(t.isComplete());
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    // The finished tween has left the registry within the same update, yet the handle t still
    // answers isComplete. A further frame must not fire the callback again.
    EXPECT_EQ(Tweens::count(), 0u);
    frame(0.25f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DelayAndStartValueReadWhenReached) {
    float v = 0;
    // Time past the delay is not lost: after 0.25 + 0.5 = 0.75 s the tween is 0.25 s in, so v is 5
    // + (10 - 5) * 0.25 = 6.25.
    floatTween(v, 10, 1).setEase(Ease::Linear).setDelay(0.5f);
    frame(0.25f);
    EXPECT_EQ(v, 0);
    v = 5;        // changed before the tween is reached: this is the start value
    frame(0.5f);  // 0.25 s into the tween
    EXPECT_NEAR(v, 5 + 5 * 0.25f, 1e-4);
}

TEST_F(TweenTest, ScaledTimeFreezesAtScaleZeroUnlessUnscaled) {
    float a = 0, b = 0;
    floatTween(a, 1, 1).setEase(Ease::Linear);
    floatTween(b, 1, 1).setEase(Ease::Linear).setUnscaled();
    Time::setTimeScale(0);
    frame(0.5f);
    EXPECT_EQ(a, 0);
    EXPECT_NEAR(b, 0.5f, 1e-5);
    // The scale applies to later frames: 0.5 s at scale 0.5 moves a by 0.25 s, with nothing caught
    // up from the frozen frame.
    Time::setTimeScale(0.5f);
    frame(0.5f);
    EXPECT_NEAR(a, 0.25f, 1e-5);
}

struct LoopCase {
    LoopType type;
    int loops;
    std::vector<float> values;  // after each 0.5 s frame, tween 0 -> 1 over 1 s
};

TEST_F(TweenTest, LoopTypes) {
    // A boundary between Restart loops shows the start of the next loop (0), while the last loop
    // stays at its end (1). Yoyo runs its second loop backwards and so finishes at 0. Incremental
    // starts each loop where the previous one ended, reaching 3 after three loops. The repeated
    // last value checks that an extra frame changes nothing.
    const LoopCase cases[] = {
        {LoopType::Restart, 2, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f}},
        {LoopType::Yoyo, 2, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f}},
        {LoopType::Incremental, 3, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.0f}},
    };
    for (const auto& c : cases) {
        // The v of the previous round is gone, so no tween may keep a reference to it.
        Tweens::clear();
        float v = 0;
        int steps = 0;
        Tween t = floatTween(v, 1, 1).setEase(Ease::Linear).setLoops(c.loops, c.type).onStepComplete([&] {
            ++steps;
        });
        for (size_t i = 0; i < c.values.size(); ++i) {
            frame(0.5f);
            EXPECT_NEAR(v, c.values[i], 1e-5) << "type " << static_cast<int>(c.type) << " frame " << i;
        }
        EXPECT_TRUE(t.isComplete());
        EXPECT_EQ(steps, c.loops);
    }
}

TEST_F(TweenTest, KillStopsWhereItIsCompleteJumpsToTheEnd) {
    float a = 0, b = 0, c = 0;
    int aDone = 0, bDone = 0, cDone = 0;
    Tween ta = floatTween(a, 1, 2).setEase(Ease::Linear).onComplete([&] { ++aDone; });
    Tween tb = floatTween(b, 1, 2).setEase(Ease::Linear).onComplete([&] { ++bDone; });
    Tween tc = floatTween(c, 1, 1).setEase(Ease::Linear).setLoops(-1).onComplete([&] { ++cDone; });
    // Puts a and b at 1.25 / 2 = 0.625, and c 0.25 s into its second loop. Kill leaves a there
    // without calling onComplete; complete moves b and c to 1 and calls it once.
    frame(1.25f);
    ta.kill();
    tb.complete();
    tc.complete();  // forever: ends the loop it is in
    frame(0.5f);
    EXPECT_NEAR(a, 0.625f, 1e-5);
    EXPECT_EQ(aDone, 0);
    EXPECT_NEAR(b, 1, 1e-5);
    EXPECT_EQ(bDone, 1);
    EXPECT_NEAR(c, 1, 1e-5);
    EXPECT_EQ(cDone, 1);

    EXPECT_FALSE(ta.isActive());
    EXPECT_EQ(Tweens::count(), 0u);
}

TEST_F(TweenTest, TargetsAndAliveChecks) {
    int ownerA = 0, ownerB = 0;
    float a = 0, b = 0, c = 0;
    floatTween(a, 1, 1).setTarget(&ownerA);
    floatTween(b, 1, 1).setTarget(&ownerA);
    floatTween(c, 1, 1).setTarget(&ownerB);
    EXPECT_TRUE(Tweens::isTweening(&ownerA));
    // The return value is the number of tweens killed: a and b share this target, c has another.
    EXPECT_EQ(Tweens::killAll(&ownerA), 2);
    EXPECT_FALSE(Tweens::isTweening(&ownerA));
    EXPECT_TRUE(Tweens::isTweening(&ownerB));

    bool targetAlive = true;
    float d = 0;
    Tween td = floatTween(d, 1, 1).setEase(Ease::Linear).setAlive([&] { return targetAlive; });
    frame(0.5f);
    // The check is made before the value is written: d stays at 0.5 instead of moving to 0.75, and
    // the tween ends without reaching its goal.
    targetAlive = false;
    frame(0.25f);
    EXPECT_NEAR(d, 0.5f, 1e-5);
    EXPECT_FALSE(td.isActive());
}

TEST_F(TweenTest, SequenceAppendJoinIntervalAndCallbacks) {
    Vec2 p{0, 0};
    float s = 1;
    std::vector<std::string> log;
    auto move = [&](Vec2 to, float d) {
        return Tweens::to<Vec2>([&] { return p; }, [&](Vec2 v) { p = v; }, to, d).setEase(Ease::Linear);
    };
    // Timeline: the first move and the joined float run from 0 to 1 s, the gap lasts to 1.5 s
    // where "gap" is logged, and the second move runs to 2.5 s. A join starts together with the
    // step appended before it.
    Sequence seq = Tweens::sequence();
    seq.append(move({1, 0}, 1))
        .join(floatTween(s, 2, 1).setEase(Ease::Linear))
        .appendInterval(0.5f)
        .appendCallback([&] { log.push_back("gap"); })
        .append(move({1, 4}, 1))  // its start value is where the first move ended
        .appendCallback([&] { log.push_back("end"); });
    seq.onComplete([&] { log.push_back("done"); });
    frame(0.5f);
    EXPECT_NEAR(p.x, 0.5f, 1e-5);
    EXPECT_NEAR(s, 1.5f, 1e-5);
    frame(0.75f);  // 1.25: in the gap
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(s, 2, 1e-5);
    EXPECT_TRUE(log.empty());
    frame(0.75f);  // 2.0: half of the second move
    EXPECT_EQ(log, std::vector<std::string>{"gap"});
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    // Jumps to 3.0 s, past the end at 2.5. The closing callback must still run, and before the
    // sequence's own onComplete.
    frame(1.0f);
    EXPECT_NEAR(p.y, 4, 1e-5);
    EXPECT_EQ(log, (std::vector<std::string>{"gap", "end", "done"}));
    EXPECT_EQ(Tweens::count(), 0u);
}

TEST_F(TweenTest, SequenceRestartLoopRewindsItsTweens) {
    float v = 0;
    int calls = 0;
    Sequence seq = Tweens::sequence();
    seq.append(floatTween(v, 1, 1).setEase(Ease::Linear)).appendCallback([&] { ++calls; });
    seq.setLoops(2, LoopType::Restart);
    frame(0.5f);
    EXPECT_NEAR(v, 0.5f, 1e-5);
    // This frame crosses the loop boundary at 1 s: the callback at the end of the first loop runs,
    // v goes back to its start value, and the remaining 0.25 s is played.
    frame(0.75f);  // 0.25 into the second loop
    EXPECT_NEAR(v, 0.25f, 1e-5);
    EXPECT_EQ(calls, 1);
    frame(1.0f);
    EXPECT_NEAR(v, 1, 1e-5);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(seq.isComplete());
}

TEST_F(TweenTest, FlashPressAnimationReturnsToRest) {
    Vec3 scale{1, 1, 1};
    bool reset = false;
    Tweens::to<Vec3>([&] { return scale; }, [&](Vec3 v) { scale = v; }, Vec3{0.93f, 0.93f, 0}, 0.2f)
        .setEase(Ease::Flash)
        .onComplete([&] { reset = true; });
    float minX = 1;
    for (int i = 0; i < 12; ++i) {  // 0.2 s at 60 frames per second
        frame(1.f / 60);
        // The curve peaks halfway, at 0.1 s or about the sixth frame, so the smallest scale is
        // seen there and not at the end.
        minX = std::min(minX, scale.x);
    }
    EXPECT_TRUE(reset);
    EXPECT_NEAR(minX, 0.93f, 0.005f);
    EXPECT_NEAR(scale.x, 1, 1e-4);
}

TEST_F(TweenTest, RelativeMovesAndColourFades) {
    Vec3 pos{2, 3, 0};
    // A relative end value is an offset from the start: (2, 3, 0) + (1, -1, 0) = (3, 2, 0).
    Tweens::to<Vec3>([&] { return pos; }, [&](Vec3 v) { pos = v; }, Vec3{1, -1, 0}, 1)
        .setRelative()
        .setEase(Ease::Linear);
    Color col{1, 0, 0, 1};
    Tweens::to<Color>([&] { return col; }, [&](Color c) { col = c; }, Color{0, 0, 1, 1}, 1)
        .setEase(Ease::Linear);
    Color faded{0.2f, 0.4f, 0.6f, 1};
    // Takes a target alpha instead of a colour; the other channels keep their values, as the check
    // on g shows.
    Tweens::fadeAlpha([&] { return faded; }, [&](Color c) { faded = c; }, 0, 1).setEase(Ease::Linear);
    frame(0.5f);
    EXPECT_NEAR(col.r, 0.5f, 1e-5);
    EXPECT_NEAR(col.b, 0.5f, 1e-5);
    EXPECT_NEAR(faded.a, 0.5f, 1e-5);
    EXPECT_NEAR(faded.g, 0.4f, 1e-6);
    frame(0.5f);
    EXPECT_EQ(pos, (Vec3{3, 2, 0}));
    EXPECT_NEAR(faded.a, 0, 1e-5);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    float a = 0, b = 0;
    // Lives outside the callback so that the tween started there can be inspected afterwards.
    Tween second;
    floatTween(a, 1, 0.5f).setEase(Ease::Linear).onComplete([&] {
        second = floatTween(b, 1, 0.5f).setEase(Ease::Linear);
    });
    Tweens::delayedCall(0.25f, [&] { a = -1; });
    // The tween first moves a to 0.5, then the delayed call overwrites it with -1. In the opposite
    // order a would read 0.5.
    frame(0.25f);
    EXPECT_EQ(a, -1);  // the delayed call ran after the tween stepped
    frame(0.25f);
    EXPECT_TRUE(second.isActive());
    EXPECT_EQ(b, 0);  // started during the update, first step next frame
    frame(0.25f);
    EXPECT_NEAR(b, 0.5f, 1e-5);
}

}  // namespace
