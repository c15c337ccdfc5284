#include <algorithm>
#include <array>
#include <cmath>

#include "AudioGridFixture.h"
#include "appcore/AppSignals.h"
#include "editor/tiles/OneShotPlayingIndicator.h"
#include "palette/OneShotPreviewCell.h"
#include "platform/audio/AudioTestKit.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/Engine.h"

namespace editortest {
namespace {

using tl::OneShotPlayingIndicator;
using PA = OneShotPlayingIndicator::PA;

// A palette cell as the preview sees it: a pattern and three level bars.
struct TestCell : tl::OneShotPreviewCell {
    Packs::AudioPatternSOPtr pattern;
    const Packs::AudioPatternSOPtr& audioPatternSO() const override { return pattern; }
    std::array<Node*, 3> bars() const { return {indicator1, indicator2, indicator3}; }
    bool barsShown() const {
        for (Node* b : bars())
            if (!b->activeSelf()) return false;
        return true;
    }
    bool barsHidden() const {
        for (Node* b : bars())
            if (b->activeSelf()) return false;
        return true;
    }
};

struct OneShotPreviewTest : AudioGridFixture {
    OneShotPlayingIndicator* preview = nullptr;
    AudioSource* source = nullptr;
    std::vector<std::unique_ptr<TestCell>> cells;

    void SetUp() override {
        AudioGridFixture::SetUp();
        // Made inactive so that it wakes with the test engine's source, not the app's.
        Node* n = Node::create("OneShotPreview");
        n->setActive(false);
        preview = n->addComponent<OneShotPlayingIndicator>();
        source = engine->createSource("one-shot");
        preview->oneShotAS = source;
        n->setActive(true);
        s.editor->oneShotPlayingIndicator = preview;
    }
    void TearDown() override {
        s.editor->oneShotPlayingIndicator = nullptr;
        AudioGridFixture::TearDown();
    }
    TestCell* cell(double seconds, uint32_t seed) {
        auto c = std::make_unique<TestCell>();
        c->pattern = std::make_shared<Packs::AudioPatternSO>();
        c->pattern->audioClip = vz::audiotest::noiseClip(std::llround(seconds * 44100), 2, seed);
        for (int i = 0; i < 3; ++i) {
            Node* bar = Node::createUI("indicator" + std::to_string(i + 1), s.canvas);
            bar->rect.sizeDelta = {10, 3};
            bar->setActive(false);
            (i == 0 ? c->indicator1 : i == 1 ? c->indicator2 : c->indicator3) = bar;
        }
        cells.push_back(std::move(c));
        return cells.back().get();
    }
    // Seconds of scaled time stepped so far by tick() are frames / 60.
    void seconds(double t) { tick(static_cast<int>(std::lround(t * 60))); }
};

TEST(OneShotCyclesTest, HalfOfLengthOverOnePointEightGoesToEven) {
    struct Case {
        double length;
        int cycles;
    } cases[] = {{4.5, 3}, {0.8, 1}, {0.9, 1}, {1.8, 2}, {2.6, 2}, {3.0, 3}, {8.1, 5}, {0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(OneShotPlayingIndicator::animationCycles(c.length), c.cycles) << c.length;
}

TEST_F(OneShotPreviewTest, PlaysTheClipOnceSampleExactThenUnloadsAtItsLength) {
    TestCell* c = cell(0.5, 7);
    const auto clip = c->pattern->audioClip;
    preview->Play(c);
    EXPECT_TRUE(preview->isPlaying());
    EXPECT_EQ(source->clip(), clip);
    capture = true;
    seconds(0.6);
    // The timer of one clip length has stopped it and unloaded the clip; the bars are hidden.
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_FALSE(preview->audioClipWaiter.isActive());
    EXPECT_FALSE(preview->animSequence.isActive());
    EXPECT_TRUE(c->barsHidden());
    // Heard from the first block after the tap, sample by sample, until the timer stopped it; then
    // silence. The timer runs on the frame clock, so at most the last frame's block is cut.
    const std::vector<vz::audiotest::RefClip> ref{{clip, 0}};
    int64_t heard = 0;
    while (heard < capturedFrames() && (out[heard * 2] != 0 || out[heard * 2 + 1] != 0)) ++heard;
    EXPECT_GE(heard, clip->frames().count() - kFramesPerTick);
    EXPECT_LE(heard, clip->frames().count());
    int bad = 0;
    for (int64_t i = 0; i < capturedFrames() && bad < 5; ++i)
        for (int ch = 0; ch < 2; ++ch) {
            const float want = i < heard ? vz::audiotest::reference(ref, i, ch) : 0.f;
            if (std::fabs(out[i * 2 + ch] - want) > 1e-6f) {
                ADD_FAILURE() << "frame " << i << " ch " << ch << ": " << out[i * 2 + ch] << " want " << want;
                ++bad;
            }
        }
}

TEST_F(OneShotPreviewTest, SecondTapStopsAndStartsNoAnimation) {
    TestCell* c = cell(3, 1);
    c->pattern->patternID = 41;
    c->pattern->packName = "pk";
    c->pattern->groupName = "pk_two";
    c->pattern->numberInGroup = 2;
    const size_t logged = vz::platform::Log::lineCount();
    preview->Play(c);
    const auto lines = vz::platform::Log::linesSince(logged);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "I: (41)pk:pk_two:2"), lines.end());
    EXPECT_TRUE(c->barsShown());
    seconds(0.5);
    preview->Play(c);
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_FALSE(preview->animSequence.isActive());
    EXPECT_TRUE(c->barsHidden());
    seconds(0.5);
    EXPECT_TRUE(c->barsHidden());
    // A third tap plays it again.
    preview->Play(c);
    EXPECT_TRUE(preview->isPlaying());
    EXPECT_TRUE(c->barsShown());
}

TEST_F(OneShotPreviewTest, AnotherPatternSwitchesAtOnce) {
    TestCell* a = cell(3, 1);
    TestCell* b = cell(2, 2);
    preview->Play(a);
    seconds(0.3);
    preview->Play(b);
    EXPECT_TRUE(preview->isPlaying());
    EXPECT_EQ(source->clip(), b->pattern->audioClip);
    EXPECT_TRUE(a->barsHidden());
    EXPECT_TRUE(b->barsShown());
    // The new timer runs from the switch: b's 2 s, not what was left of a's 3 s.
    seconds(1.9);
    EXPECT_TRUE(preview->isPlaying());
    seconds(0.2);
    EXPECT_FALSE(preview->isPlaying());
}

TEST_F(OneShotPreviewTest, CellBarsStepThroughTheTableEveryFifthOfASecond) {
    TestCell* c = cell(4.5, 3);
    preview->Play(c);
    EXPECT_EQ(preview->animSequence.core()->loops, 3);  // 4.5 / 1.8 = 2.5 -> 2, plus one
    EXPECT_NEAR(preview->animSequence.duration(), PA::oneStepLength * PA::stepsCount, 1e-5);
    // Sampled a frame before each step ends: the eased step is within 1/144 of its target.
    tick(11);
    for (int j = 0; j < PA::stepsCount; ++j) {
        for (int b = 0; b < 3; ++b)
            EXPECT_NEAR(c->bars()[b]->rect.sizeDelta.y, PA::h[b][j] * 6.4f, 0.2f)
                << "bar " << b << " step " << j;
        EXPECT_FLOAT_EQ(c->bars()[0]->rect.sizeDelta.x, 10);  // the width stays
        tick(12);                                             // 0.2 s
    }
    // The second cycle steps through the table again.
    EXPECT_NEAR(c->bars()[1]->rect.sizeDelta.y, PA::h[1][0] * 6.4f, 0.2f);
    tick(12);
    EXPECT_NEAR(c->bars()[1]->rect.sizeDelta.y, PA::h[1][1] * 6.4f, 0.2f);
    EXPECT_TRUE(c->barsShown());
}

TEST_F(OneShotPreviewTest, TilePreviewShowsTheMarkScalesTheBarsAndATapStopsIt) {
    Tile* t = place("pk_two", 1, 12);
    preview->Play(t);
    EXPECT_TRUE(preview->isPlaying());
    EXPECT_EQ(source->clip(), t->audioPattern()->audioClip);
    EXPECT_TRUE(t->playAnimIndicatorGO->activeSelf());
    EXPECT_EQ(preview->animSequence.core()->loops, 3);  // 4 s / 1.8 -> 2, plus one
    tick(24);
    EXPECT_NEAR(t->indicator2->node().scale.y, PA::h[1][1] * 0.1f, 1e-3f);
    EXPECT_NEAR(t->indicator2->node().scale.x, 1, 1e-6f);
    // A tap on the previewing tile stops the preview and opens no popup.
    look(2, 12);
    tap(0, screenOfCell(1, 12));
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_FALSE(t->playAnimIndicatorGO->activeSelf());
    EXPECT_EQ(grid->tilePopup.uiPatternPopup(), nullptr);
}

TEST_F(OneShotPreviewTest, PopupPlayActionPreviewsTheTile) {
    Tile* t = place("pk_one", 3, 6);
    look(3, 6);
    tap(0, screenOfCell(3, 6));
    ASSERT_NE(grid->tilePopup.uiPatternPopup(), nullptr);
    grid->tilePopup.playPattern();
    EXPECT_TRUE(preview->isPlaying());
    EXPECT_EQ(source->clip(), t->audioPattern()->audioClip);
    EXPECT_TRUE(t->playAnimIndicatorGO->activeSelf());
}

TEST_F(OneShotPreviewTest, StopsOnStopAllPreviewsAndOnGoingToTheBackgroundWhileEnabled) {
    TestCell* c = cell(3, 1);
    preview->Play(c);
    Signals::get<vz::StopAllPreviewPlaying>().dispatch();
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_TRUE(c->barsHidden());

    preview->Play(c);
    Signals::get<AppSentToBackground>().dispatch();
    EXPECT_FALSE(preview->isPlaying());

    preview->Play(c);
    preview->setEnabled(false);
    Signals::get<vz::StopAllPreviewPlaying>().dispatch();
    EXPECT_TRUE(preview->isPlaying());
    preview->setEnabled(true);
    preview->stop();
}

TEST_F(OneShotPreviewTest, PatternWithoutAudioOnlyStops) {
    TestCell* a = cell(3, 1);
    TestCell* silent = cell(1, 2);
    silent->pattern->audioClip = nullptr;  // a recording that has not loaded
    preview->Play(a);
    preview->Play(silent);
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_TRUE(a->barsHidden());
    EXPECT_TRUE(silent->barsHidden());
}

}  // namespace
}  // namespace editortest
