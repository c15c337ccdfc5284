#include <gtest/gtest.h>

#include "editor/tiles/TilePlayGlow.h"

namespace {

using orlenti::Vesmira::comp::TrackList::TilePlayGlow;

// A bar over [2, 4) of the world: lit while the play position is on it, brightest as a beat
// starts and fading through the beat.
TEST(TilePlayGlowTest, LitOnTheBarOnlyAndPulsingOnTheBeat) {
    const float lit = TilePlayGlow::BASE_ALPHA;
    const float flash = TilePlayGlow::BASE_ALPHA + TilePlayGlow::PULSE_ALPHA;
    struct Case {
        const char* what;
        float x;
        double beat;
        float low, high;  // the opacity lies in [low, high]
    } cases[] = {
        {"left of the bar", 1.99f, 8.0, 0, 0},
        {"on its left edge, a beat starting", 2.0f, 8.0, flash - 1e-4f, flash + 1e-4f},
        {"inside, late in a beat", 3.0f, 12.95, lit, lit + 0.1f * TilePlayGlow::PULSE_ALPHA},
        {"inside, early in a beat", 3.0f, 12.05, lit + 0.5f * TilePlayGlow::PULSE_ALPHA, flash},
        {"on its right edge (the next bar's)", 4.0f, 16.0, 0, 0},
        {"far right", 40.f, 160.0, 0, 0},
    };
    for (const Case& c : cases) {
        const float a = TilePlayGlow::alphaAt(c.x, 2, 4, c.beat);
        EXPECT_GE(a, c.low) << c.what;
        EXPECT_LE(a, c.high) << c.what;
    }
    // Every lit moment is brighter than the resting look, the beat's start brightest.
    EXPECT_GT(TilePlayGlow::alphaAt(3, 2, 4, 12.0), TilePlayGlow::alphaAt(3, 2, 4, 12.5));
    EXPECT_GT(TilePlayGlow::alphaAt(3, 2, 4, 12.5), TilePlayGlow::alphaAt(3, 2, 4, 12.99));
}

}  // namespace
