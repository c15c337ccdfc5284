/*
 * Compares contrast ratios with known figures and checks which of two text colours is picked for a
 * light and a dark background.
 */
#include <gtest/gtest.h>

#include "platform/render/Contrast.h"

using namespace vz::platform;

namespace {

// Reference figures of the accessibility guidelines' formula.
TEST(ContrastTest, RatiosOfKnownPairs) {
    // Black and white are the ends of the scale: (1 + 0.05) / (0 + 0.05) = 21, while equal colours
    // give 1.
    const Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    struct Case {
        Color a, b;
        float ratio;
    } cases[] = {
        {black, white, 21.f},
        {white, white, 1.f},
        {Color::rgba8(0x77, 0x77, 0x77), white, 4.48f},
        {Color::rgba8(0x76, 0x76, 0x76), white, 4.54f},
        {Color::rgba8(255, 0, 0), white, 4.0f},
        {Color::rgba8(0, 0, 255), black, 2.44f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Contrast::ratio(c.a, c.b), c.ratio, 0.01f);
        EXPECT_NEAR(Contrast::ratio(c.b, c.a), c.ratio, 0.01f);  // either order
    }
    EXPECT_EQ(Contrast::readableOn(Color::rgba8(250, 220, 90), white, black), black);
    EXPECT_EQ(Contrast::readableOn(Color::rgba8(30, 40, 80), white, black), white);
}

}  // namespace
