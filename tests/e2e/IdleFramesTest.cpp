// Frames on the real app: a screen where nothing moves presents no new frame, one where something
// moves presents every frame it moves in, and what shows after the idle frames is still right.
#include "ScreensFixture.h"

namespace vz::test {
namespace {

struct IdleFramesTest : ScreensTest {
    static int64_t presented() { return Engine::instance().presentedFrames(); }
};

TEST_F(IdleFramesTest, TheEditorAtRestPresentsNothingAndPlaybackPresentsEveryFrame) {
    ASSERT_TRUE(openEditor(0));
    dragToCell("PatternsTV/Cell 0", 2, 10);
    app->frames(60);
    const auto still = drawnFrame();
    int64_t before = presented();
    app->frames(60);
    EXPECT_EQ(presented(), before) << "frames equal to the one shown were presented again";
    // The screen still shows the editor as it is.
    const auto after = drawnFrame();
    ASSERT_TRUE(still && after);
    EXPECT_TRUE(still->pixels() == after->pixels());

    tap("PlayPauseButton");
    before = presented();
    app->frames(60);
    EXPECT_GE(presented() - before, 59) << "the moving play marker was not drawn in every frame";
    tap("PlayPauseButton");
    app->frames(30);
    before = presented();
    app->frames(30);
    EXPECT_EQ(presented(), before);
}

TEST_F(IdleFramesTest, TheCatalogueAtRestPresentsOnlyWhenItsCoversMove) {
    app->frames(60);
    const int64_t before = presented();
    app->frames(600);
    const int64_t drawn = presented() - before;
    // The covers drift by whole units, a few times a second: far fewer frames than 600.
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 200);
}

}  // namespace
}  // namespace vz::test
