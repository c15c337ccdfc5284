/*
 * Checks frame positions stored as whole frames above 32 fraction bits, by value alone and without
 * an engine. Positions are built from whole frames or raw bits, moved on in steps, then read back,
 * compared with a frame count or wrapped into a length. The step counts are exact integers, so a
 * change in rounding direction fails.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/audio/FixedFrames.h"

namespace {

using vz::platform::FixedFrames;

// Half a frame: 2^31 raw units out of the 2^32 that make one frame.
const FixedFrames kHalf = FixedFrames::fromRaw(uint64_t(1) << 31);

TEST(FixedFrames, WholeFramesAndFractionSplitTheThirtyTwoBits) {
    const FixedFrames p = FixedFrames::fromFrames(7).advancedBy(3, kHalf);  // 8.5
    EXPECT_EQ(p.wholeFrames(), 8);
    EXPECT_FLOAT_EQ(p.fraction(), 0.5f);
    EXPECT_FALSE(p.isWhole());
    EXPECT_TRUE(FixedFrames::fromFrames(8).isWhole());
    EXPECT_EQ(FixedFrames::unit(), FixedFrames::fromFrames(1));
}

TEST(FixedFrames, StepsToReachAFrameRoundUp) {
    struct Case {
        int64_t from;
        FixedFrames step;
        int64_t target;
        int64_t steps;
    };
    // In the last case the target is 2^72 raw units and the step 2^52, which leaves 2^20 steps.
    const Case cases[] = {
        {0, FixedFrames::unit(), 10, 10},
        {10, FixedFrames::unit(), 10, 0},
        {12, FixedFrames::unit(), 10, 0},  // already past: no step
        {0, kHalf, 3, 6},
        {0, FixedFrames::fromRaw(3), 1, 1431655766},  // 2^32 / 3, rounded up
        // A target far past what 64 bits of 32.32 hold: counted in 128 bits, not wrapped.
        {0, FixedFrames::fromFrames(1 << 20), int64_t(1) << 40, int64_t(1) << 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedFrames::fromFrames(c.from).stepsToReach(c.target, c.step), c.steps)
            << c.from << " to " << c.target;
}

TEST(FixedFrames, ReachesAndWrapsAgainstWholeFrameCounts) {
    const FixedFrames p = FixedFrames::fromFrames(100).advancedBy(1, kHalf);  // 100.5
    EXPECT_TRUE(p.reaches(100));
    EXPECT_FALSE(p.reaches(101));
    EXPECT_FALSE(p.reaches(int64_t(1) << 40));  // beyond 2^32 frames: never reached, never wrapped
    const FixedFrames w = p.wrappedInto(30);    // 100.5 = 3 laps of 30 + 10.5
    EXPECT_EQ(w.wholeFrames(), 10);
    EXPECT_FLOAT_EQ(w.fraction(), 0.5f);
}

}  // namespace
