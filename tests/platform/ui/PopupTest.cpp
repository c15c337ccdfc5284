/*
 * Follows popups through show and hide, checking visibility, animation state, callbacks and the
 * node's resting position. show and hide change the reported visibility at once, while the
 * movement takes further frames unless the instant form is used. A hidden popup's node is
 * inactive, so hiding has to leave it placed for the next show.
 */
#include "UiFixture.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/UIPopup.h"

using namespace vz::platform;

namespace vz::test {
namespace {

class PopupTest : public UiFixture {
protected:
    UIPopup* view(UIPopup::Animation a) {
        Node* n = box(canvas, "Catalogue", {0, 0, 1080, 1920});
        // Replaces the box's fixed rectangle so that the view fills the canvas, whose height is
        // then the slide distance of 1920.
        n->rect = RectTransform::stretch();
        auto* p = n->addComponent<UIPopup>("Views", "PackSelectorView");
        p->animation = a;
        p->animationSeconds = 0.3f;
        return p;
    }
};

TEST_F(PopupTest, SlideInFromBelowAndOutAgainReturningToRest) {
    UIPopup* p = view(UIPopup::Animation::SlideFromBottom);
    int shown = 0, hidden = 0;
    p->onShown.add([&] { ++shown; });
    p->onHidden.add([&] { ++hidden; });
    EXPECT_FALSE(p->node().activeSelf());
    p->show();
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->isAnimating());
    // show() itself places the view a full height below rest, before a frame has run.
    EXPECT_FLOAT_EQ(p->node().rect.anchoredPosition.y, -1920);
    frames(9);
    const float mid = p->node().rect.anchoredPosition.y;
    EXPECT_GT(mid, -1920);
    EXPECT_LT(mid, 0);
    frames(15);
    EXPECT_FALSE(p->isAnimating());
    EXPECT_EQ(shown, 1);
    EXPECT_FLOAT_EQ(p->node().rect.anchoredPosition.y, 0);
    EXPECT_EQ(PopupManager::visibleViews(), (std::vector<std::string>{"PackSelectorView"}));

    p->hide();
    // Visibility ends with the call, but the node stays active until the slide has finished.
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(p->isAnimating());
    frames(30);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(p->node().activeSelf());
    EXPECT_FLOAT_EQ(p->node().rect.anchoredPosition.y, 0);  // back at rest for the next show
}

TEST_F(PopupTest, ReversingASlideHalfWayStartsFromWhereItIs) {
    UIPopup* p = view(UIPopup::Animation::SlideFromRight);
    p->show();
    frames(24);
    p->hide();
    frames(6);
    const float x = p->node().rect.anchoredPosition.x;
    EXPECT_GT(x, 0);
    p->show();  // back before it left
    // The new slide must take over the current offset; restarting from the far edge would make the
    // view jump.
    EXPECT_FLOAT_EQ(p->node().rect.anchoredPosition.x, x);
    frames(30);
    EXPECT_FLOAT_EQ(p->node().rect.anchoredPosition.x, 0);
    EXPECT_TRUE(p->node().activeSelf());
}

TEST_F(PopupTest, InstantShowAndHideSkipTheAnimation) {
    for (auto a :
         {UIPopup::Animation::FadeScale, UIPopup::Animation::Fade, UIPopup::Animation::SlideFromTop}) {
        UIPopup* p = view(a);
        p->show(true);
        EXPECT_FALSE(p->isAnimating());
        EXPECT_FLOAT_EQ(p->node().alpha, 1);
        p->hide(true);
        EXPECT_FALSE(p->node().activeSelf());
        // Shows again after an instant hide: whichever of alpha, scale or position the animation
        // changes, it must end at its resting value.
        p->show();
        EXPECT_TRUE(p->isAnimating());
        frames(30);
        EXPECT_FLOAT_EQ(p->node().alpha, 1);
        EXPECT_EQ(p->node().scale.x, 1);
        EXPECT_FLOAT_EQ(p->node().rect.anchoredPosition.y, 0);
        p->node().destroy();
        frames();
    }
}

}  // namespace
}  // namespace vz::test
