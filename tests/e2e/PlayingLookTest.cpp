// The grid's looks while the song plays, on the real app's drawn frames: the tile under the play
// position lights up, the marker's head stays under the column numbers after a swipe up, and
// the grid's texts are at least 11 sp.
#include "ScreensFixture.h"
#include "editor/grid/ColumnHeader.h"
#include "editor/tiles/TileBar.h"
#include "editor/tiles/TileLabel.h"
#include "editor/tiles/TilePlayGlow.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextMesh.h"
#include "voice/VoicePatternRecorder.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::TrackList::ColumnHeader;
using orlenti::Vesmira::comp::TrackList::TilePlayGlow;
using orlenti::Vesmira::comp::TrackList::TrackList;
using vz::test::ScreensTest;
using Tile = orlenti::Vesmira::comp::TrackList::AudioPatternTilePresenter05f;

class PlayingLookTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(openEditor(0));
    }
    static TrackList& grid() { return *TrackList::I; }
    static Camera& camera() { return grid().scene.mainCamera; }
    static float bars() {
        return grid().playPosition.indicatorTimePos * 1000.f / grid().playPosition.barLengthMs;
    }
    static float luma(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
    // A point of a tile's bar away from its labels and its light band: its lower right.
    static Vec2 bodyPoint(const Tile& t) {
        const Rect b = t.tileImage->worldBounds();
        return camera().worldToScreen({b.x + b.w * 0.85f, b.y + b.h * 0.3f});
    }
    // Plays on until the play position lies between `from` and `to` bars; false if it never does.
    bool playUntil(float from, float to) {
        return app->until([&] { return grid().transport.isPlaying() && bars() > from && bars() < to; }, 1200);
    }
};

TEST_F(PlayingLookTest, TheTileUnderThePlayPositionLightsUpWhileTheSongPlays) {
    // Two one-bar drum loops in one row, at columns 0 and 2 (a palette tile lands a row above
    // the finger).
    dragToCell("PatternsTV/Cell 0", 0, 10);
    dragToCell("PatternsTV/Cell 0", 2, 10);
    Tile* first = tileAt(0, 11);
    Tile* third = tileAt(2, 11);
    ASSERT_TRUE(first && third);
    ASSERT_LT(first->tileImage->worldBounds().xMax(), 2.f);
    app->frames(2);
    auto paused = drawnFrame();
    const Color firstResting = pixelAt(*paused, bodyPoint(*first));
    const Color thirdResting = pixelAt(*paused, bodyPoint(*third));

    tap("PlayPauseButton");
    ASSERT_TRUE(playUntil(0.4f, 0.7f));
    auto inFirst = drawnFrame();
    EXPECT_GT(luma(pixelAt(*inFirst, bodyPoint(*first))), luma(firstResting) + 0.05f);
    EXPECT_NEAR(luma(pixelAt(*inFirst, bodyPoint(*third))), luma(thirdResting), 0.01f);

    // Past the first tile, in the third: the light has moved on with the play position.
    ASSERT_TRUE(playUntil(2.4f, 2.7f));
    auto inThird = drawnFrame();
    EXPECT_NEAR(luma(pixelAt(*inThird, bodyPoint(*first))), luma(firstResting), 0.01f);
    EXPECT_GT(luma(pixelAt(*inThird, bodyPoint(*third))), luma(thirdResting) + 0.05f);

    // Paused with the play position on the third tile: it rests unlit.
    tap("PlayPauseButton");
    ASSERT_TRUE(app->until([] { return !grid().transport.isPlaying(); }, 60));
    app->frames(2);
    EXPECT_NEAR(luma(pixelAt(*drawnFrame(), bodyPoint(*third))), luma(thirdResting), 0.01f);
}

TEST_F(PlayingLookTest, ATakeBeingRecordedStaysUnlitAndLightsUpWhenPlayedBack) {
    using State = comp::VoicePatternRecorder::State;
    auto recorder = [] { return comp::VoicePatternRecorder::I; };
    auto glow = [](Tile* t) { return t->tileImage->node().getComponent<TilePlayGlow>(); };
    dragToCell("PatternsTV/Cell 0", 0, 10);
    Tile* song = tileAt(0, 11);
    ASSERT_TRUE(song);
    tap("MicButton");
    ASSERT_TRUE(app->until([&] { return recorder() && recorder()->state() == State::Recording; }, 600));
    app->frames(60);
    Tile* take = grid().voiceRow.currentVoiceRecordPresenter();
    ASSERT_TRUE(take);
    // The song's tile under the play position lights; the take, growing with it, does not.
    ASSERT_LT(bars(), 1.f);
    EXPECT_GT(glow(song)->currentAlpha(), 0);
    EXPECT_EQ(glow(take)->currentAlpha(), 0);
    tap("MicButton");
    ASSERT_TRUE(
        app->until([&] { return recorder()->state() == State::Idle && !grid().transport.isPlaying(); }, 120));

    // Played back, the finished take lights like any tile.
    const int col = take->gridPos().x;
    grid().transport.seekToCol(col);
    tap("PlayPauseButton");
    ASSERT_TRUE(playUntil(col + 0.2f, col + 0.6f));
    EXPECT_GT(glow(take)->currentAlpha(), 0);
}

TEST_F(PlayingLookTest, AfterASwipeUpTheMarkerHeadStaysUnderTheColumnNumbers) {
    dragToCell("PatternsTV/Cell 0", 4, 10);  // something to play
    const float h = static_cast<float>(RenderSystem::screenHeight());
    const Vec2 from{RenderSystem::screenWidth() * 0.5f, h * 0.42f};
    finger(InputEvent::Type::FingerDown, from);
    app->frames(1);
    for (int k = 1; k <= 6; ++k) {
        finger(InputEvent::Type::FingerMove, from + Vec2{0, -0.3f * h} * (k / 6.f));
        app->frames(1);
    }
    finger(InputEvent::Type::FingerUp, from + Vec2{0, -0.3f * h});
    app->frames(30);
    ASSERT_LT(editor().node().worldPosition().y,
              grid().camera.cameraTL.y - 1);  // the grid's top is up behind the bar

    // The play position under the number of column 2, its middle.
    grid().transport.seekToCol(1);
    tap("PlayPauseButton");
    ASSERT_TRUE(playUntil(1.45f, 1.6f)) << bars();
    auto img = drawnFrame();
    float top = 0, bottom = 0;
    ASSERT_TRUE(grid().camera.gridWindowPx(top, bottom));
    const float band = grid().headers.columnHeaderTemplate.size.y * camera().pixelsPerUnit();
    const float x = camera().worldToScreen({grid().scene.iTransform.worldPosition().x, 0}).x;
    auto yellow = [](Color c) { return c.r > 0.6f && c.r - c.b > 0.3f; };
    // Nothing of the marker over the numbers' band, across its head's width.
    int covered = 0;
    for (float y = top + 1; y < top + band - 1; y += 1)
        for (float dx = -12; dx <= 12; dx += 2) covered += yellow(pixelAt(*img, {x + dx, y}));
    EXPECT_EQ(covered, 0);
    // The head hangs just below the band, the line runs on down the grid.
    EXPECT_TRUE(yellow(pixelAt(*img, {x, top + band + 3})));
    EXPECT_TRUE(yellow(pixelAt(*img, {x, (top + bottom) / 2})));
}

TEST_F(PlayingLookTest, TheGridsTextsAreAtLeastElevenSpAtPhoneScale) {
    dragToCell("PatternsTV/Cell 0", 0, 10);
    Tile* tile = tileAt(0, 11);
    ASSERT_TRUE(tile);
    Node* headers = &grid().scene.columnHeadersContainer;
    ASSERT_TRUE(headers && headers->childCount() > 0);
    ColumnHeader* header = headers->child(0)->getComponent<ColumnHeader>();
    ASSERT_TRUE(header && header->label);
    // Canvas units (1080 across, 3 to a dp) of a world text's pixel height on this screen.
    const float canvasPerPx =
        1.f / RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
    const float ppu = camera().pixelsPerUnit();
    struct Text {
        const char* what;
        float worldSize;
        float scale;
    };
    const Text texts[] = {
        {"tile number", tile->patternNumberLabel->fontSize, tile->patternNumberLabel->node().worldScale().y},
        {"tile mark", tile->patternNameLabel->fontSize, tile->patternNameLabel->node().worldScale().y},
        {"column number", header->label->fontSize, header->label->node().worldScale().y},
    };
    for (const Text& t : texts) {
        const float sp = t.worldSize * t.scale * ppu * canvasPerPx / 3;
        EXPECT_GE(sp, 11.f) << t.what;
    }
}

}  // namespace
