#include <filesystem>
#include <fstream>

#include "EditorFixture.h"
#include "editor/tiles/OneShotTilePlayer.h"
#include "platform/core/Paths.h"
#include "platform/input/DragFollow.h"
#include "platform/render/Contrast.h"

namespace editortest {
namespace {

using TileTest = EditorFixture;

Packs::AudioPatternSOPtr loopOf(EditorFixture& f, float seconds) {
    auto p = std::make_shared<Packs::AudioPatternSO>();
    p->audioClip = f.silence(seconds);
    p->patternMark = "K";
    p->groupName = "pk_one";
    return p;
}

TEST_F(TileTest, WidthsForTwoSecondBars) {
    ASSERT_EQ(grid->playPosition.barLengthMs, 2000);
    struct Case {
        float seconds, width;
    } cases[] = {{8.0f, 4}, {6.4f, 3.5f}, {7.3f, 4}, {6.0f, 3},
                 {0.5f, 1}, {300.f, 148}, {2.0f, 1}, {4.0f, 2}};
    Tile* t = grid->presenterTemplate.instantiate({0, 0, 0}, &grid->node());
    for (auto c : cases) {
        t->setAudioPattern(loopOf(*this, c.seconds));
        EXPECT_FLOAT_EQ(t->getSizeOnTrack(0).x, c.width) << c.seconds << " s";
        EXPECT_FLOAT_EQ(t->getSizeOnTrack(0).y, 1);
        // What is drawn and what collides is that width.
        EXPECT_FLOAT_EQ(t->tileImage->size.x, c.width);
        EXPECT_FLOAT_EQ(t->patternCollider->size.x, c.width);
    }
    // No loop: drawn as if it lasted one second.
    t->setAudioPattern(std::make_shared<Packs::AudioPatternSO>());
    EXPECT_FLOAT_EQ(t->getSizeOnTrack(0).x, 1);
    // A growing recording is exactly as wide as the recorded time, 0 up to 148 units.
    EXPECT_FLOAT_EQ(t->getSizeOnTrack(3.3f).x, 1.65f);
    EXPECT_FLOAT_EQ(t->getSizeOnTrack(0.001f).x, 0.0005f);
    EXPECT_FLOAT_EQ(t->getSizeOnTrack(500.f).x, 148);
}

TEST_F(TileTest, RefreshLaysOutLabelsAndTheMarker) {
    Tile* t = place("pk_three", 4, 2, 1);  // 6 s, 3 bars
    EXPECT_EQ(t->patternNumberLabel->text, "2");
    EXPECT_EQ(t->patternNameLabel->text, "t");
    EXPECT_FLOAT_EQ(t->patternNameLabel->box.x, 3);
    EXPECT_FLOAT_EQ(t->patternNameLabel->offset.x, 1.5f);
    // The bar starts at the left edge of the start cell.
    EXPECT_FLOAT_EQ(t->tileImage->worldBounds().xMin(), 4);
    EXPECT_FLOAT_EQ(t->tileImage->worldBounds().xMax(), 7);
    const Vec3 bar = t->tileImage->node().worldPosition();
    const Vec3 m = t->playAnimIndicatorGO->worldPosition();
    EXPECT_NEAR(m.x, bar.x + 3 + 0.03f, 1e-5);
    EXPECT_NEAR(m.y, bar.y + 0.345f, 1e-5);
}

// Tile labels read on their fill: dark text on light group colours, white on dark ones, at least
// 4.5 : 1 on every colour a tile gets without a pack colour, on the voice colour, and on the
// light and dark ends of what a pack may bring.
TEST_F(TileTest, LabelsContrastWithEveryTileColour) {
    const tl::AudioPatternTileTemplate& tt = grid->presenterTemplate;
    std::vector<Color> fills(tt.fallbackPalette().begin(), tt.fallbackPalette().end());
    fills.push_back(tt.voiceColor);
    fills.push_back(Color::rgba8(255, 230, 120));  // a pale yellow
    fills.push_back(Color::rgba8(40, 40, 90));     // a deep blue
    for (const Color& fill : fills) {
        const Color label = tt.labelColorOn(fill);
        EXPECT_GE(Contrast::ratio(fill, label), Contrast::kReadable)
            << fill.r << " " << fill.g << " " << fill.b;
    }
    EXPECT_EQ(tt.labelColorOn(Color::rgba8(255, 230, 120)), tt.darkTextColor);
    EXPECT_EQ(tt.labelColorOn(Color::rgba8(40, 40, 90)), tt.textColor);
    // A placed tile's labels take the colour chosen for its fill.
    Tile* t = place("pk_three", 4, 2, 1);
    EXPECT_EQ(t->patternNumberLabel->color, tt.labelColorOn(t->tileImage->color));
    EXPECT_EQ(t->patternNameLabel->color, tt.labelColorOn(t->tileImage->color));
}

TEST_F(TileTest, TapPressesAndOpensThePopupHoldByAnotherFingerDoesNothing) {
    Tile* t = place("pk_two", 2, 10);
    look(3, 10);
    const Vec2 p = screenOfCell(2, 10);
    down(0, p);
    frame(3);
    up(0, p);
    frame();
    EXPECT_TRUE(t->pressTween().isActive());
    float minY = 1;
    for (int i = 0; i < 14; ++i) {
        frame();
        minY = std::min(minY, t->node().scale.y);
    }
    EXPECT_NEAR(minY, 0.93f, 0.01f);
    EXPECT_FLOAT_EQ(t->node().scale.y, 1);
    EXPECT_EQ(grid->tilePopup.uiPatternPopup(), s.patternPopupView);
    EXPECT_TRUE(s.patternPopupView->isVisible());
    EXPECT_EQ(s.patternPopup->presenter(), t);
    // A second tap while the popup is open opens nothing new.
    Tile* other = place("pk_one", 5, 10);
    tap(1, screenOfCell(5, 10));
    EXPECT_EQ(s.patternPopup->presenter(), t);
    (void)other;
}

TEST_F(TileTest, HoldOnlyCountsForTheSelectingFinger) {
    Tile* t = place("pk_one", 2, 10);
    look(3, 10);
    Finger* f = nullptr;
    down(3, screenOfCell(7, 7));  // not on the tile
    frame();
    f = Input::finger(3);
    t->OnFingerHeldDownHandler(*f);
    EXPECT_EQ(grid->dragging.draggingFromPaletteCount(), 0);
    EXPECT_EQ(grid->presenterAt({2, 10, 0}), t);
    // Lifting a finger that does not drag it does nothing either.
    t->OnSelectUpHandler(*f);
    EXPECT_EQ(grid->presenterAt({2, 10, 0}), t);
}

TEST_F(TileTest, RestingAndDraggingLooks) {
    Tile* t = place("pk_two", 6, 4);
    EXPECT_FALSE(t->dragTranslate->enabled());
    EXPECT_EQ(t->patternNameLabel->node().layer, "Default");
    look(6, 4);
    hold(0, screenOfCell(6, 4));
    EXPECT_TRUE(t->dragTranslate->enabled());
    EXPECT_TRUE(t->dragFinger == Input::finger(0));
    EXPECT_EQ(t->patternNameLabel->node().layer, "Patterns");
    EXPECT_EQ(t->patternNumberLabel->node().layer, "Patterns");
    // The drag follows the finger cell by cell.
    const Vec2 a = screenOfCell(6, 4), b = screenOfCell(8, 5);
    glide(0, a, b, 5);
    EXPECT_NEAR(t->node().worldPosition().x, grid->dashGrid->getCellCenterWorld({8, 5, 0}).x, 1e-3);
    up(0, b);
    frame();
    EXPECT_FALSE(t->dragTranslate->enabled());
    EXPECT_FALSE(static_cast<bool>(t->dragFinger));
    EXPECT_EQ(grid->presenterAt({8, 5, 0}), t);
}

struct PreviewSpy : tl::OneShotTilePlayer {
    std::vector<Tile*> played;
    void Play(Tile* p) override { played.push_back(p); }
};

TEST_F(TileTest, TapOnAPreviewingTileStopsThePreviewInsteadOfOpeningThePopup) {
    PreviewSpy preview;
    s.editor->oneShotPlayingIndicator = &preview;
    Tile* t = place("pk_one", 1, 12);
    t->playAnimIndicatorGO->setActive(true);
    look(2, 12);
    tap(0, screenOfCell(1, 12));
    ASSERT_EQ(preview.played.size(), 1u);
    EXPECT_EQ(preview.played[0], t);
    EXPECT_EQ(grid->tilePopup.uiPatternPopup(), nullptr);
    s.editor->oneShotPlayingIndicator = nullptr;
}

TEST_F(TileTest, VoiceTileStaysInvisibleUntilItsRecordingLoads) {
    // A real WAV in the data directory.
    const std::string name = "1700000000_microphone.wav";
    {
        const int frames = 44100 * 3;  // 3 s
        std::ofstream f(Paths::dataDir() + "/" + name, std::ios::binary);
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f.write("RIFF", 4), u32(36 + frames * 4), f.write("WAVEfmt ", 8);
        u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
        f.write("data", 4), u32(frames * 4);
        std::vector<int16_t> pcm(frames * 2, 100);
        f.write(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
    }
    auto* tile = static_cast<Tile*>(grid->createVoicePatternTile(name, 0, 77));
    EXPECT_TRUE(tile->isVoice());
    EXPECT_FALSE(tile->tileImage->enabled());
    EXPECT_TRUE(tile->patternCollider->enabled());  // still blocks drops while invisible
    const auto id = tile->startRoutine(tile->reloadAudioClip());
    runUntilDone(id);
    EXPECT_TRUE(tile->voiceFileAlreadyWasLoaded);
    EXPECT_TRUE(tile->tileImage->enabled());
    ASSERT_TRUE(tile->audioPattern()->audioClip);
    EXPECT_NEAR(tile->audioPattern()->audioClip->lengthSeconds(), 3.0, 1e-3);
    EXPECT_FLOAT_EQ(tile->tileImage->size.x, 2.f);  // 1.5 bars: R(3.5) / 2
}

}  // namespace
}  // namespace editortest
