#include <fstream>

#include "SnapshotFixture.h"
#include "platform/core/Paths.h"

namespace editortest {
namespace {

// The grid as drawn, saved as editor_grid_snapshot.png and checked pixel by pixel where it
// matters.
using SnapshotTest = SnapshotFixture;

TEST_F(SnapshotTest, TilesOnTheGridLookRight) {
    Tile* one = place("pk_one", 0, 14);
    Tile* two = place("pk_two", 1, 13, 1);
    Tile* four = place("pk_four", 3, 12, 2);
    place("pk_three", 0, 11);
    Tile* sprite = place("pk_four", 4, 10);
    // A pack's tile image, drawn nine-slice fashion along the 4-bar tile.
    auto withSprite = std::make_shared<Packs::AudioPatternSO>(*sprite->audioPattern());
    withSprite->sprite = Image::solid(256, 128, 0x20C0A0FFu);
    sprite->setAudioPattern(withSprite);
    place("pk_two", 6, 9);
    std::ofstream(Paths::dataDir() + "/snap.wav") << "RIFF";
    ASSERT_TRUE(grid->voiceRow.createCurrentVoiceRecordPresenterAtCol(3, "snap.wav"));
    grid->voiceRow.currentVoiceRecordPresenter()->refresh(3.0f);  // a recording 1.5 bars long so far
    grid->headers.createColumnHeaders();
    grid->headers.showColumnHeaders(true);
    s.indicator->setWorldPosition({2.5f, 15, 0});
    // One tile held and being dragged: drawn above the others, slightly larger.
    hold(0, screenOfCell(6, 9));
    glide(0, screenOfCell(6, 9), screenOfCell(7, 8) + Vec2{20, 30}, 6);
    frame();

    auto img = snapshot("editor_grid_snapshot");
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width(), 1080);

    // Bars in their group colours, a little below their light band.
    for (Tile* t : {one, two, four}) {
        const Rect b = t->tileImage->worldBounds();
        const Vec2 p = screenOf({b.x + b.w / 2 + 0.3f, b.y + 0.3f});
        EXPECT_TRUE(near(pixel(*img, p), t->tileImage->color)) << t->audioPattern()->groupName;
    }
    // The 4-bar tile is 4 cells wide: its colour at the start of its fourth cell, the
    // background one cell further.
    EXPECT_TRUE(near(pixel(*img, screenOf({6.2f, 12.3f})), four->tileImage->color));
    EXPECT_FALSE(near(pixel(*img, screenOf({7.5f, 12.3f})), four->tileImage->color));
    for (float x : {4.3f, 6.0f, 7.7f})
        EXPECT_TRUE(near(pixel(*img, screenOf({x, 10.3f})), Color::rgba8(0x20, 0xC0, 0xA0))) << x;
    // The play position marker crosses an empty cell.
    {
        const Color m = pixel(*img, screenOf({2.5f, 9.5f}));
        EXPECT_TRUE(near(m, Color::rgba8(255, 214, 102), 0.08f))
            << m.r << " " << m.g << " " << m.b << " at " << screenOf({2.5f, 9.5f}).x << ","
            << screenOf({2.5f, 9.5f}).y;
    }
    // The top bar covers the top of the screen.
    EXPECT_TRUE(near(pixel(*img, {540, 100}), Color::rgba8(24, 26, 34)));
    up(0, screenOfCell(7, 8));
    frame();
}

}  // namespace
}  // namespace editortest
