#include <cmath>
#include <string>

#include "AudioGridFixture.h"
#include "editor/screen/TwoStateButtonMB.h"
#include "editor/transport/IndicatorPositionTime.h"
#include "editor/transport/PlayPauseButtonMB.h"
#include "editor/transport/TimeIndicator.h"
#include "editor/transport/TimePositionIndicator.h"
#include "editor/transport/TimeText.h"
#include "platform/audio/AudioTestKit.h"
#include "platform/audio/Timeline.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/ui/Button.h"

namespace editortest {
namespace {

using vz::comp::PlayPauseButtonMB;
using vz::comp::TwoStateButtonMB;

struct TransportIndicatorsTest : AudioGridFixture {
    // The text component goes onto the node before the readout does; the tests then read label
    // without ever assigning it.
    template <typename T>
    T* readout(const char* name) {
        Node* n = Node::createUI(name, s.canvas);
        n->addComponent<UIText>();
        return n->addComponent<T>();
    }
};

// Fractions are cut, not rounded (59.99 gives 00:59), and minutes never roll over into hours:
// 6000.4 s is 100:00.
TEST(TimeTextTest, MinutesAndSecondsWithTwoDigitsAtLeast) {
    struct Case {
        double t;
        const char* text;
    } cases[] = {{0, "00:00"},     {0.99, "00:00"},   {59.99, "00:59"}, {61.5, "01:01"},
                 {600.2, "10:00"}, {3599.9, "59:59"}, {3600, "60:00"},  {6000.4, "100:00"}};
    for (const Case& c : cases) EXPECT_EQ(tl::TimeText::format(c.t), c.text) << c.t;
    EXPECT_EQ(tl::TimeText::format(std::nan("")), "00:00");
}

TEST_F(TransportIndicatorsTest, TimeIndicatorClampsBelowZero) {
    auto* ti = readout<vz::TimeIndicator>("TimeIndicator");
    struct Case {
        double t;
        const char* text;
    } cases[] = {{-3, "00:00"}, {59.99, "00:59"}, {61.5, "01:01"}, {-0.2, "00:00"}};
    for (const Case& c : cases) {
        ti->setTime(c.t);
        EXPECT_EQ(ti->label->text, c.text) << c.t;
    }
    // The last case was -0.2, so the stored time is clamped as well, not just the text.
    EXPECT_EQ(ti->time(), 0);
}

TEST_F(TransportIndicatorsTest, IndicatorPositionTimeRefreshesOnlyBeyondHalfASecond) {
    auto* ipt = readout<tl::IndicatorPositionTime>("IndicatorPositionTime");
    struct Step {
        float pos;
        float shown;
        const char* text;
    } steps[] = {{0.5f, 0, ""},           // not more than 0.5 s away: untouched
                 {1.2f, 1.2f, "00:01"},   // refreshed
                 {1.65f, 1.2f, "00:01"},  // 0.45 s: kept
                 {1.75f, 1.75f, "00:01"}, {75.f, 75.f, "01:15"},
                 {-3.f, 0, "00:00"}};  // negative times show 0
    for (const Step& st : steps) {
        grid->playPosition.indicatorTimePos = st.pos;
        tick();
        EXPECT_FLOAT_EQ(ipt->time(), st.shown) << st.pos;
        EXPECT_EQ(ipt->label->text, st.text) << st.pos;
    }
}

TEST_F(TransportIndicatorsTest, TimePositionIndicatorFollowsThePlayerOnlyWhilePlaying) {
    auto* tpi = readout<tl::TimePositionIndicator>("TimePositionIndicator");
    auto tlm = std::make_shared<Timeline>();
    tlm->addTrack();
    // Ninety seconds of sound keep the later seek to 50 s inside the timeline.
    tlm->addClipAtFrame(0, vz::audiotest::noiseClip(44100 * 90, 2, 1), Frames(0));
    director->setTimeline(tlm);
    tick();
    EXPECT_EQ(tpi->myDirector, director);  // taken from the grid at start
    director->play();
    // 61 ticks of 735 frames are 44835 frames, about 1.017 s at 44100 Hz, just past the first full
    // second.
    tick(61);
    EXPECT_NEAR(tpi->time(), director->time(), 0.1 + 1.0 / 60);
    EXPECT_EQ(tpi->label->text, "00:01");
    director->pause();
    tick();
    const double shown = tpi->time();
    director->setTime(50);  // a seek while paused is not shown
    tick(10);
    EXPECT_EQ(tpi->time(), shown);
    EXPECT_EQ(tpi->label->text, "00:01");
    director->play();
    tick(2);
    EXPECT_NEAR(tpi->time(), 50, 0.1);
    EXPECT_EQ(tpi->label->text, "00:50");
}

TEST_F(TransportIndicatorsTest, PlayPauseButtonSwitchesTheButtonImage) {
    Node* n = Node::createUI("PlayPause", s.canvas);
    n->addComponent<UIImage>();
    n->addComponent<Button>();
    auto* pp = n->addComponent<PlayPauseButtonMB>();
    pp->playSprite = Image::solid(2, 2, 0x00FF00FF);
    pp->pauseSprite = Image::solid(2, 2, 0xFF0000FF);
    ASSERT_EQ(pp->myButton, n->getComponent<Button>());
    pp->renderPauseSprite();
    EXPECT_EQ(pp->myButton->image()->image, pp->pauseSprite);
    pp->renderPlaySprite();
    EXPECT_EQ(pp->myButton->image()->image, pp->playSprite);
}

TEST_F(TransportIndicatorsTest, TwoStateButtonAfterOnThenOffShowsOff) {
    Node* n = Node::createUI("Loop", s.canvas);
    n->addComponent<UIImage>();
    n->addComponent<Button>();
    auto* b = n->addComponent<TwoStateButtonMB>();
    b->onSprite = Image::solid(2, 2, 0xFFFFFFFF);
    b->offSprite = Image::solid(2, 2, 0x000000FF);
    b->setOn();
    b->setOff();
    EXPECT_FALSE(b->state);
    EXPECT_EQ(b->imgButton->image, b->offSprite);
    // Looking the component up by its platform base type must find this same object.
    EXPECT_EQ(n->getComponent<vz::platform::TwoStateButton>(), b);
}

}  // namespace
}  // namespace editortest
