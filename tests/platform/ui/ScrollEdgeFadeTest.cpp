/*
 * Checks that the fade at either end of a scroll strip is active just when enough content is
 * hidden beyond that end. The fixture puts a ScrollRect and a ScrollEdgeFade on the same node and
 * gives the latter two boxes to switch on and off.
 */
#include "UiFixture.h"
#include "platform/ui/ScrollEdgeFade.h"
#include "platform/ui/ScrollRect.h"

using namespace vz::platform;

namespace vz::test {
namespace {

class ScrollEdgeFadeTest : public UiFixture {
protected:
    void SetUp() override {
        // Must run first, since the boxes below are placed on the fixture's canvas.
        UiFixture::SetUp();
        Node* area = box(canvas, "Strip", {0, 0, 1000, 150});
        scroll = area->addComponent<ScrollRect>();
        scroll->horizontal = true;
        scroll->vertical = false;
        fade = area->addComponent<ScrollEdgeFade>();
        fade->startFade = box(canvas, "Start", {0, 0, 90, 150});
        fade->endFade = box(canvas, "End", {850, 0, 150, 150});
    }
    bool start() const { return fade->startFade->activeSelf(); }
    bool end() const { return fade->endFade->activeSelf(); }
    ScrollRect* scroll = nullptr;
    ScrollEdgeFade* fade = nullptr;
};

TEST_F(ScrollEdgeFadeTest, AnEndFadesOnlyWhileContentLiesBeyondIt) {
    struct Case {
        float content, offset;
        bool start, end;
    };
    // The view is 1000 wide, so content of 1840 scrolls up to 840. At 839 one unit is hidden, and
    // content of 1001.5 hides 1.5; neither is enough for a fade.
    const Case cases[] = {
        {800, 0, false, false},      // everything fits
        {1000, 0, false, false},     // exactly
        {1840, 0, false, true},      // more follows
        {1840, 400, true, true},     // some before, more after
        {1840, 840, true, false},    // at the end
        {1840, 839, true, false},    // within the slack of the end
        {1001.5f, 0, false, false},  // hidden by less than the slack
    };
    for (const Case& c : cases) {
        // Size goes before offset, because the offset is limited to the range the content allows.
        scroll->setContentSize({c.content, 150});
        scroll->setScrollOffset({c.offset, 0});
        frames();
        EXPECT_EQ(start(), c.start) << c.content << " at " << c.offset;
        EXPECT_EQ(end(), c.end) << c.content << " at " << c.offset;
    }
}

}  // namespace
}  // namespace vz::test
