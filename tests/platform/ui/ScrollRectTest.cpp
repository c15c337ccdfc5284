#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"

using namespace vz::platform;

namespace vz::test {
namespace {

// A viewport of 600 x 800 at (100, 100) holding content 600 x 3000 (vertical) by default.
class ScrollRectTest : public UiFixture {
protected:
    ScrollRect* area(Node* parent, Rect r, Vec2 content, bool vertical = true) {
        Node* n = box(parent, "Area", r);
        if (parent != canvas) n = topBox(n, r);
        auto* s = n->addComponent<ScrollRect>();
        s->vertical = vertical;
        s->horizontal = !vertical;
        s->setContentSize(content);
        return s;
    }
    // Placed from the top-left of a scroll content: x from the left, y down from the top.
    static Node* topBox(Node* n, Rect r) {
        n->rect.anchorMin = n->rect.anchorMax = n->rect.pivot = {0, 1};
        n->rect.anchoredPosition = {r.x, -r.y};
        n->rect.sizeDelta = {r.w, r.h};
        return n;
    }
};

TEST_F(ScrollRectTest, DragMovesTheContentWithTheFingerOnceItLeavesTapRange) {
    ScrollRect* s = area(canvas, {100, 100, 600, 800}, {600, 3000});
    s->inertia = false;
    down({400, 300});
    move({400, 320});  // within tap range: nothing yet
    EXPECT_FALSE(s->isDragging());
    EXPECT_EQ(s->scrollOffset().y, 0);
    move({400, 360});
    ASSERT_TRUE(s->isDragging());
    move({400, 560});  // 200 more up: later rows come in
    EXPECT_NEAR(s->scrollOffset().y, 200, 0.01);
    EXPECT_NEAR(s->content->worldRect().yMax(), 900 + 200, 0.01);
    up({400, 560});
    frames(10);
    EXPECT_NEAR(s->scrollOffset().y, 200, 0.01);  // no inertia: it stays
}

TEST_F(ScrollRectTest, AFlickGlidesOnAndSlowsToAStop) {
    ScrollRect* s = area(canvas, {100, 100, 600, 800}, {600, 6000});
    drag({400, 200}, {400, 700}, 5);
    const float atRelease = s->scrollOffset().y;
    EXPECT_GT(s->velocity().y, 1000);
    frames(20);
    const float after20 = s->scrollOffset().y;
    EXPECT_GT(after20, atRelease + 100);
    frames(600);
    EXPECT_EQ(s->velocity().y, 0);
    const float rest = s->scrollOffset().y;
    frames(10);
    EXPECT_EQ(s->scrollOffset().y, rest);
    EXPECT_LE(rest, s->maxScrollOffset().y);
}

TEST_F(ScrollRectTest, PastTheEdgeTheContentStretchesLessAndSpringsBack) {
    ScrollRect* s = area(canvas, {100, 100, 600, 800}, {600, 3000});
    drag({400, 800}, {400, 400}, 8, false);  // pulls down past the start by 400 finger units
    const float over = s->scrollOffset().y;
    EXPECT_LT(over, 0);
    EXPECT_GT(over, -400 + 30);  // rubber band: less than the finger moved
    up({400, 400});
    frames(60);
    EXPECT_NEAR(s->scrollOffset().y, 0, 0.01);

    s->movementType = ScrollRect::MovementType::Clamped;
    drag({400, 800}, {400, 400}, 8, false);
    EXPECT_EQ(s->scrollOffset().y, 0);
    up({400, 400});
}

TEST_F(ScrollRectTest, DraggingCancelsTheButtonPressedUnderTheFinger) {
    ScrollRect* s = area(canvas, {100, 100, 600, 800}, {600, 3000});
    Node* b = topBox(box(s->content, "Card", {}), {0, 100, 600, 200});
    auto* button = b->addComponent<Button>();
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    tap({400, 700});
    EXPECT_EQ(clicks, 1);
    down({400, 700});
    EXPECT_TRUE(button->isPressed());
    move({400, 760});
    EXPECT_FALSE(button->isPressed());
    up({400, 760});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollRectTest, NestedAreasShareFingersByDirection) {
    ScrollRect* outer = area(canvas, {0, 0, 1080, 1600}, {1080, 5000});
    ScrollRect* row = area(outer->content, {0, 100, 1080, 400}, {4000, 400}, false);
    outer->inertia = row->inertia = false;
    // Horizontal over the row: the row scrolls, the list does not.
    drag({800, 1300}, {300, 1320});
    EXPECT_NEAR(row->scrollOffset().x, 450, 2);  // from where it took the finger
    EXPECT_EQ(outer->scrollOffset().y, 0);
    // Vertical over the row: the list scrolls.
    drag({500, 1300}, {520, 1600});
    EXPECT_NEAR(outer->scrollOffset().y, 270, 2);
    EXPECT_NEAR(row->scrollOffset().x, 450, 2);
}

TEST_F(ScrollRectTest, ADisabledAreaNeitherScrollsNorPassesTheFingerOn) {
    ScrollRect* outer = area(canvas, {0, 0, 1080, 1600}, {1080, 5000});
    ScrollRect* row = area(outer->content, {0, 100, 1080, 400}, {4000, 400}, false);
    down({800, 1300});
    move({780, 1300});
    row->setEnabled(false);  // a tile drag started: the palette is locked
    move({500, 1300});
    move({500, 1200});
    up({500, 1200});
    EXPECT_EQ(row->scrollOffset().x, 0);
    EXPECT_EQ(outer->scrollOffset().y, 0);
    row->setEnabled(true);
    drag({800, 1300}, {300, 1300});
    EXPECT_GT(row->scrollOffset().x, 300);
}

// A list without a background of its own over a page's background (the catalogue): a drag that
// starts on the empty part of the list scrolls it; one that starts on something drawn above the
// list (a bar over it) does not.
TEST_F(ScrollRectTest, ADragOnTheEmptyPartOfAListScrollsItButNotOneOnWhatLiesAbove) {
    Node* page = box(canvas, "Page", {0, 0, 1080, 1920});
    ScrollRect* s = area(page, {0, 0, 1080, 1600}, {1080, 5000});
    s->node().getComponent<UIImage>()->raycastTarget = false;
    s->inertia = false;
    Node* bar = box(canvas, "Bar", {0, 300, 1080, 200});  // over the list's lower part
    drag({800, 1000}, {800, 1300});
    EXPECT_NEAR(s->scrollOffset().y, 240, 2);  // the page behind showed through: the list took it
    drag({800, 400}, {800, 700});
    EXPECT_NEAR(s->scrollOffset().y, 240, 2);  // started on the bar: not the list's
    bar->destroy();
}

// The wheel scrolls the innermost area under the pointer that scrolls along the turn and has
// room to: rows sideways, the list up and down, each by whole notches, within range.
TEST_F(ScrollRectTest, TheWheelScrollsTheAreaUnderThePointerAlongItsAxis) {
    ScrollRect* outer = area(canvas, {0, 0, 1080, 1600}, {1080, 5000});
    ScrollRect* row = area(outer->content, {0, 100, 1080, 400}, {4000, 400}, false);
    ScrollRect* full = area(outer->content, {0, 600, 1080, 400}, {1000, 400}, false);  // fits
    wheel({500, 1300}, {0, -2});  // down over the row: the list shows later rows
    EXPECT_NEAR(outer->scrollOffset().y, 2 * outer->wheelStep, 0.01);
    EXPECT_EQ(row->scrollOffset().x, 0);
    wheel({500, 1300 + 2 * outer->wheelStep}, {3, 0});  // the row moved up with the list
    EXPECT_NEAR(row->scrollOffset().x, 3 * row->wheelStep, 0.01);
    wheel({500, 1300 + 2 * outer->wheelStep}, {-10, 0});
    EXPECT_EQ(row->scrollOffset().x, 0);               // not past its start
    wheel({500, 900 + 2 * outer->wheelStep}, {2, 0});  // a row that fits has nothing to scroll
    EXPECT_EQ(full->scrollOffset().x, 0);
    EXPECT_NEAR(outer->scrollOffset().y, 2 * outer->wheelStep, 0.01);
    wheel({500, 1300}, {0, 5});  // up: back to the start and no further
    EXPECT_EQ(outer->scrollOffset().y, 0);
    wheel({500, 1800}, {0, -1});  // outside every area
    EXPECT_EQ(outer->scrollOffset().y, 0);
}

TEST_F(ScrollRectTest, ScrollToStartAndOffsetsStayInRange) {
    ScrollRect* s = area(canvas, {100, 100, 600, 800}, {600, 3000});
    s->setScrollOffset({0, 99999});
    EXPECT_EQ(s->scrollOffset().y, 2200);
    s->setScrollOffset({0, -5});
    EXPECT_EQ(s->scrollOffset().y, 0);
    s->setScrollOffset({0, 900});
    s->scrollToStart();
    EXPECT_EQ(s->scrollOffset().y, 0);
    EXPECT_EQ(s->velocity().y, 0);
    s->setContentSize({600, 500});  // fits: nothing to scroll
    EXPECT_EQ(s->maxScrollOffset().y, 0);
}

}  // namespace
}  // namespace vz::test
