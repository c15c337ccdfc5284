#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/grid/BoxCollider2D.h"
#include "platform/input/DragFollow.h"
#include "platform/input/FingerFilter.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/input/Selector.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

using namespace vz::platform;

namespace {

// Fixes the length of a frame, so the tests can state times as frame counts: 30 frames are half a
// second.
constexpr float kDt = 1.f / 60;

// A 1080 x 1920 screen; the camera sees 19.2 units vertically (100 pixels per unit), centred
// on the world origin, so screen (540, 960) is world (0, 0).
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::clear();
        Input::reset();
        Input::settings() = InputSettings{};
        Time::reset();
        RenderSystem::fitCanvas(1080, 1920);
        Node* camNode = Node::create("Main Camera");
        camNode->position = {0, 0, -10};
        cam = camNode->addComponent<Camera>();
        cam->orthographicSize = 9.6f;
        cam->setScreenSize(1080, 1920);
        handlers.push_back(Input::onFingerTap().connect(
            [this](Finger& f) { log.push_back("tap" + std::to_string(f.index)); }));
        handlers.push_back(Input::onFingerHeld().connect(
            [this](Finger& f) { log.push_back("held" + std::to_string(f.index)); }));
        handlers.push_back(Input::onFingerUp().connect(
            [this](Finger& f) { log.push_back("up" + std::to_string(f.index)); }));
        handlers.push_back(
            Input::onFingerSwipe().connect([this](Finger&, SwipeDirection d) { swipes.push_back(d); }));
    }
    void TearDown() override {
        Input::onFingerTap().removeAll();
        Input::onFingerHeld().removeAll();
        Input::onFingerUp().removeAll();
        Input::onFingerSwipe().removeAll();
        Input::reset();
        Scene::clear();
    }

    // Time comes first because holds and swipes are measured with it, and the scene last so that
    // components see this frame's fingers. With n = 0 nothing happens, which the swipe cases
    // without a rest use.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Time::beginFrame(kDt);
            Input::update();
            Scene::tick();
        }
    }
    // Screen pixel of a world point.
    Vec2 px(Vec2 world) const { return cam->worldToScreen(world); }

    // Picking hits the collider and then resolves it to the selectable. Each event is logged under
    // the object's name, as in "A.tap".
    Selectable* selectableBox(const std::string& name, Vec2 centre, float z = 0) {
        Node* n = Node::create(name);
        n->position = {centre.x, centre.y, z};
        n->addComponent<BoxCollider2D>();
        auto* s = n->addComponent<Selectable>();
        s->onTap.add([this, name](Finger&) { log.push_back(name + ".tap"); });
        s->onHeldDown.add([this, name](Finger&) { log.push_back(name + ".held"); });
        s->onSelectUp.add([this, name](Finger&) { log.push_back(name + ".selectUp"); });
        s->onDeselect.add([this, name] { log.push_back(name + ".deselect"); });
        return s;
    }

    Camera* cam = nullptr;
    std::vector<std::string> log;
    std::vector<SwipeDirection> swipes;
    std::vector<Connection> handlers;
};

TEST_F(InputTest, TapSelectUpAndFingerLifetime) {
    Selectable* a = selectableBox("A", {0, 0});
    Selector selector;
    Input::fingerDown(0, {540, 960});
    frame();
    Finger* f = Input::finger(0);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->justDown);
    // Touching an object does not select it; the selector has to be asked, once the frame has
    // created the finger.
    EXPECT_EQ(selector.selectWithFinger(*f), a);
    EXPECT_TRUE(a->isSelectedBy(*f));
    frame(5);
    // The finger lifts 5 pixels right and 2 down of where it landed, after 6 frames: near and soon
    // enough for a tap.
    Input::fingerUp(0, {545, 962});
    frame();
    ASSERT_NE(Input::finger(0), nullptr);  // still listed the frame it lifts
    EXPECT_TRUE(Input::finger(0)->up);
    EXPECT_TRUE(Input::finger(0)->tap);
    // Each global event comes before that of the object, and the deselection comes last, after the
    // object has been told of the finger lifting.
    EXPECT_EQ(log, (std::vector<std::string>{"tap0", "A.tap", "up0", "A.selectUp", "A.deselect"}));
    EXPECT_FALSE(a->isSelected());
    frame();
    // The finger is dropped one frame after it lifts, so a Finger pointer such as f must not be
    // kept beyond that.
    EXPECT_EQ(Input::finger(0), nullptr);
    EXPECT_TRUE(Input::fingers().empty());
}

TEST_F(InputTest, HoldFiresOnceAfterThresholdUnlessTheFingerMoved) {
    struct Case {
        float moveBy;  // pixels moved right at frame 5
        int frames;    // frames kept down
        // 20 frames are about 0.33 s and 26 about 0.43 s, so the hold threshold lies between them.
        // Moving 20 pixels still allows a hold, 80 does not.
        bool held;
    } cases[] = {{0, 20, false}, {0, 26, true}, {20, 26, true}, {80, 26, false}};
    for (auto c : cases) {
        Input::reset();
        log.clear();
        Input::fingerDown(0, {100, 100});
        frame();
        // Starts at 1 because the frame that registered the finger already counts as the first.
        for (int i = 1; i < c.frames; ++i) {
            if (i == 5) Input::fingerMove(0, {100 + c.moveBy, 100});
            frame();
        }
        // Evaluated while the finger is still down: the hold must fire on reaching the threshold,
        // not on release. The count after the release shows that it did not fire again.
        const bool held = std::count(log.begin(), log.end(), "held0") == 1;
        EXPECT_EQ(held, c.held) << c.moveBy << " px, " << c.frames << " frames";
        Input::fingerUp(0, {100 + c.moveBy, 100});
        frame();
        // A long press is never also a tap.
        EXPECT_EQ(std::count(log.begin(), log.end(), "tap0"), 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "held0"), c.held ? 1 : 0);
    }
}

TEST_F(InputTest, SwipesByDistanceAndReleaseVelocity) {
    struct Case {
        Vec2 step;       // moved per frame for 6 frames
        int restFrames;  // frames still before lifting
        // Screen y grows downwards, so a negative step in y is a swipe up. Six steps of 40 make
        // 240 pixels, six of 15 only 90. The small sideways part of the slanted cases must not
        // affect the direction.
        SwipeDirection expected;
    } cases[] = {
        {{0, -40}, 0, SwipeDirection::Up},    {{0, 40}, 0, SwipeDirection::Down},
        {{-40, 5}, 0, SwipeDirection::Left},  {{40, -5}, 0, SwipeDirection::Right},
        {{0, -40}, 10, SwipeDirection::None},  // stopped before lifting: no velocity
        {{0, -15}, 0, SwipeDirection::None},   // too short (90 px)
    };
    for (const auto& c : cases) {
        Input::reset();
        swipes.clear();
        Vec2 p{540, 960};
        Input::fingerDown(1, p);
        frame();
        for (int i = 0; i < 6; ++i) {
            p = p + c.step;
            Input::fingerMove(1, p);
            frame();
        }
        // Ten frames at rest, about 0.17 s, bring the release velocity to nothing although the
        // distance covered is still 240 pixels.
        frame(c.restFrames);
        Input::fingerUp(1, p);
        frame();
        if (c.expected == SwipeDirection::None)
            EXPECT_TRUE(swipes.empty()) << c.step.x << "," << c.step.y;
        else
            EXPECT_EQ(swipes, std::vector<SwipeDirection>{c.expected}) << c.step.x << "," << c.step.y;
    }
}

TEST_F(InputTest, ThresholdsScaleWithTheScreen) {
    // Replaces the canvas size from SetUp. The thresholds follow it, so 20 pixels on this screen
    // count as 20 / 0.5 = 40.
    RenderSystem::fitCanvas(540, 960);  // half size: 15 px is 30 reference px
    EXPECT_FLOAT_EQ(Input::thresholdScale(), 0.5f);
    Input::fingerDown(0, {100, 100});
    frame();
    Input::fingerMove(0, {120, 100});  // 40 reference px: too far for a tap
    // Move and release are queued together and handled in the same frame, so the distance has to
    // be judged at the release too.
    Input::fingerUp(0, {120, 100});
    frame();
    EXPECT_EQ(std::count(log.begin(), log.end(), "tap0"), 0);
}

TEST_F(InputTest, SeveralFingersSelectSeveralObjects) {
    Selectable* a = selectableBox("A", {-2, 0});
    Selectable* b = selectableBox("B", {2, 0});
    Selector selector;
    Input::fingerDown(0, px({-2, 0}));
    // Index 3 without 1 and 2: finger indices need not be consecutive.
    Input::fingerDown(3, px({2, 0}));
    frame();
    selector.selectWithFinger(*Input::finger(0));
    selector.selectWithFinger(*Input::finger(3));
    frame(30);  // both held
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.held"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "B.held"), 1);
    Input::fingerUp(3, px({2, 0}));
    // Only B is let go, because each object is tied to the finger that selected it.
    frame();
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
}

TEST_F(InputTest, SelectorPicksTheNearestSelectableAncestorAndSkipsTheUI) {
    Selectable* back = selectableBox("Back", {0, 0}, 0);
    // A child collider whose selectable is on its parent, nearer the camera.
    Node* parent = Node::create("Front");
    parent->position = {0, 0, -1};
    Selectable* front = parent->addComponent<Selectable>();
    Node* bar = Node::create("Bar", parent);
    // The bar reaches 0.25 from its centre, so the pick at 0.4 misses it and falls through to
    // Back, which lies behind.
    bar->addComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
    Selector selector;
    EXPECT_EQ(selector.pick(px({0, 0})), front);
    EXPECT_EQ(selector.pick(px({0.4f, 0.4f})), back);
    EXPECT_EQ(selector.pick(px({3, 3})), nullptr);

    // A UI panel over the lower half of the screen.
    Node* canvas = Node::createUI("Canvas", nullptr);
    canvas->rect = RectTransform::stretch();
    Node* panel = Node::createUI("Panel", canvas);
    // The last value is the distance kept from the top: 960 of 1920 canvas units, which leaves the
    // lower half. The finger at y 1500 lands on it.
    panel->rect = RectTransform::stretch(0, 0, 0, 960);
    panel->addComponent<UIImage>();
    Input::fingerDown(0, {540, 1500});
    frame();
    Finger* f = Input::finger(0);
    // Set when the finger goes down, so the panel has to exist before that frame.
    EXPECT_TRUE(f->startedOverGui);
    EXPECT_EQ(selector.selectWithFinger(*f), nullptr);
    // A UI selector finds the selectable on the panel.
    Selectable* panelSel = panel->addComponent<Selectable>();
    Selector ui;
    ui.source = Selector::Source::UI;
    EXPECT_EQ(ui.selectWithFinger(*f), panelSel);
}

TEST_F(InputTest, FingerFilters) {
    Node* n = Node::create("Cam");
    Selectable* own = n->addComponent<Selectable>();
    Node* canvas = Node::createUI("Canvas", nullptr);
    canvas->rect = RectTransform::stretch();
    Node* panel = Node::createUI("Panel", canvas);
    panel->rect = RectTransform::stretch(0, 0, 0, 1700);  // bottom 220 canvas units
    panel->addComponent<UIImage>();
    Input::fingerDown(0, {100, 100});
    // The panel starts at y 1700, so only this finger begins on it.
    Input::fingerDown(1, {200, 1900});  // over the panel
    Input::fingerDown(2, {300, 300});
    frame();
    FingerFilter all;
    EXPECT_EQ(all.getFingers().size(), 2u);  // finger 1 started over the UI
    all.ignoreStartedOverGui = false;
    EXPECT_EQ(all.getFingers().size(), 3u);
    // Three fingers pass the filter here and two are required. A count that does not match gives
    // an empty list, not the first two.
    all.requiredFingerCount = 2;
    EXPECT_TRUE(all.getFingers().empty());

    FingerFilter bySel;
    bySel.requiredSelectable = own;
    // Selects directly with a finger, which needs no collider and no picking.
    own->select(*Input::finger(2));
    ASSERT_EQ(bySel.getFingers().size(), 1u);
    EXPECT_EQ(bySel.getFingers()[0]->index, 2);

    FingerFilter manual(FingerFilter::Mode::ManuallyAddedFingers);
    manual.addFinger(*Input::finger(0));
    // Adding the same finger twice must not list it twice.
    manual.addFinger(*Input::finger(0));
    EXPECT_EQ(manual.getFingers().size(), 1u);
    Input::fingerUp(0, {100, 100});
    frame();
    // With true a finger in its last frame is left out already; one frame later it is gone without
    // the argument as well.
    EXPECT_EQ(manual.getFingers(true).size(), 0u);  // lifting
    frame();
    EXPECT_EQ(manual.getFingers().size(), 0u);  // gone
}

TEST_F(InputTest, DragFollowMovesTheObjectWithItsFingers) {
    Node* parent = Node::create("Grid");
    parent->position = {1, 1, 0};
    Node* n = Node::create("Tile", parent);
    auto* drag = n->addComponent<DragFollow>();
    Input::fingerDown(0, px({0, 0}));
    frame();
    // Movement counts from here on, so the object keeps its distance to the finger instead of
    // jumping to it.
    drag->addFinger(*Input::finger(0));
    Input::fingerMove(0, px({1.5f, -2}));
    frame();
    // The tile starts at its parent's (1, 1) and moves by the finger's (1.5, -2), giving (2.5,
    // -1). The tolerance covers the rounding on the way through pixels.
    EXPECT_NEAR(n->worldPosition().x, 2.5f, 1e-4);
    EXPECT_NEAR(n->worldPosition().y, -1.f, 1e-4);
    // A second finger: the centre of both moves.
    Input::fingerDown(1, px({5, 5}));
    frame();
    // Adding a finger shifts the centre of the fingers, and that shift must not move the tile.
    drag->addFinger(*Input::finger(1));
    Input::fingerMove(1, px({7, 5}));
    frame();
    // One of two fingers moved 2 units, so their centre moved 1: 2.5 + 1 = 3.5.
    EXPECT_NEAR(n->worldPosition().x, 3.5f, 1e-4);
    Input::fingerUp(0, px({1.5f, -2}));
    Input::fingerUp(1, px({7, 5}));
    frame(2);
    // A new touch that reuses index 0. The drag must have forgotten the old finger when it lifted,
    // or this one would pull the tile along.
    Input::fingerDown(0, px({0, 0}));
    Input::fingerMove(0, px({4, 4}));
    frame();
    EXPECT_NEAR(n->worldPosition().x, 3.5f, 1e-4);  // not one of its fingers
}

// `b` is selected with the same finger from inside A's hold handler, while the event is still
// being delivered. It must neither be added to that delivery nor get a hold in the frames that
// follow.
TEST_F(InputTest, ObjectSelectedDuringAHoldDoesNotGetThatHold) {
    Selectable* a = selectableBox("A", {0, 0});
    Node* other = Node::create("Other");
    Selectable* b = other->addComponent<Selectable>();
    int bHeld = 0;
    b->onHeldDown.add([&](Finger&) { ++bHeld; });
    a->onHeldDown.add([&](Finger& f) { b->select(f); });
    Input::fingerDown(0, px({0, 0}));
    frame();
    // The selector is a temporary, so the selection has to last without it.
    Selector{}.selectWithFinger(*Input::finger(0));
    frame(30);
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(bHeld, 0);
}

}  // namespace
