#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/loop/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/signals/Signal.h"

using namespace vz::platform;

namespace {

std::vector<std::string> g_events;

struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t) : tag(std::move(t)) {}
    void awake() override { g_events.push_back(tag + ":awake"); }
    void onEnable() override { g_events.push_back(tag + ":enable"); }
    void onDisable() override { g_events.push_back(tag + ":disable"); }
    void start() override { g_events.push_back(tag + ":start"); }
    void update() override { g_events.push_back(tag + ":update"); }
    void lateUpdate() override { g_events.push_back(tag + ":late"); }
    void onDestroy() override { g_events.push_back(tag + ":destroy"); }
};

// Hears `ping` while enabled and `life` until destroyed; its handlers log what they hear, and
// its onDisable and onDestroy fire the signals once more, still heard.
struct Listener : Component {
    Signal<>* ping;
    Signal<>* life;
    Listener(Signal<>* p, Signal<>* l) : ping(p), life(l) {}
    void onEnable() override {
        whileEnabled(ping->connect([] { g_events.push_back("ping"); }));
    }
    void awake() override {
        whileAlive(life->connect([] { g_events.push_back("life"); }));
    }
    void onDisable() override {
        ping->dispatch();
        g_events.push_back("disable");
    }
    void onDestroy() override {
        life->dispatch();
        g_events.push_back("destroy");
    }
};

struct SceneFixture : ::testing::Test {
    void SetUp() override {
        // The event list is emptied last, so anything logged while old nodes are cleared away does
        // not reach the test.
        Scene::clear();
        Time::reset();
        g_events.clear();
    }
    void TearDown() override { Scene::clear(); }
    void frame() {
        Time::beginFrame(1.0f / 60);
        Scene::tick();
    }
};

}  // namespace

TEST_F(SceneFixture, LifecycleRunsInOrderAndDestroyIsDeferredToFrameEnd) {
    Node* n = Node::create("A");
    n->addComponent<Probe>("a");
    // Both run inside addComponent(); start waits for the first frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:awake", "a:enable"}));
    frame();
    frame();
    NodeRef ref(n);
    g_events.clear();
    n->destroy();
    EXPECT_FALSE(ref);  // reads as gone at once
    EXPECT_TRUE(g_events.empty());
    frame();
    // A node marked for destruction gets no update or late call in its last frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:disable", "a:destroy"}));
    EXPECT_EQ(Scene::roots().size(), 0u);
}

TEST_F(SceneFixture, StartPrecedesFirstUpdateAndLateUpdateFollows) {
    Node::create("A")->addComponent<Probe>("a");
    g_events.clear();
    frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:start", "a:update", "a:late"}));
}

TEST_F(SceneFixture, InactiveParentHoldsBackAwakeAndDisablesChildren) {
    Node* parent = Node::create("P");
    parent->setActive(false);
    Node* child = Node::create("C", parent);
    child->addComponent<Probe>("c");
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    frame();
    EXPECT_TRUE(g_events.empty());
    parent->setActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c:awake", "c:enable"}));
    g_events.clear();
    parent->setActive(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c:disable"}));
    // activeSelf() is the child's own flag, which the parent leaves alone; activeInHierarchy()
    // takes the ancestors into account.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(SceneFixture, DeactivationStopsTheComponentsRoutines) {
    Node* n = Node::create("N");
    auto* p = n->addComponent<Probe>("n");
    int ticks = 0;
    // The captures of a coroutine lambda live in the lambda object, not in the coroutine, so loop
    // must outlive every resumption of the routine. Calling a temporary lambda instead would leave
    // it reading a dead object.
    auto loop = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    frame();
    p->startRoutine(loop());
    frame();
    EXPECT_EQ(ticks, 2);
    n->setActive(false);
    frame();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(p->startRoutine(loop()), 0u);  // refused on an inactive node
}

TEST_F(SceneFixture, FindByPathMatchesAncestorsInOrderAndSkipsInactive) {
    Node* root = Node::create("Root");
    Node* g0 = Node::create("GenreCell 0", root);
    Node* g1 = Node::create("GenreCell 1", root);
    Node* c0 = Node::create("PackInfoCell 1", Node::create("Row", g0));
    Node* c1 = Node::create("PackInfoCell 1", g1);
    EXPECT_EQ(Node::findByPath("GenreCell 1/PackInfoCell 1"), c1);
    // Row lies between the two and may be left out: the parts of a path need to be ancestors in
    // order, not direct parents.
    EXPECT_EQ(Node::findByPath("GenreCell 0/PackInfoCell 1"), c0);
    EXPECT_EQ(Node::findByPath("PackInfoCell 1"), c0);
    EXPECT_EQ(Node::findByPath("Row/GenreCell 0/PackInfoCell 1"), nullptr);  // wrong order
    g0->setActive(false);
    EXPECT_EQ(Node::findByPath("PackInfoCell 1"), c1);
    // Found although g0 is inactive: find() from a node does not skip inactive nodes as
    // findByPath() does.
    EXPECT_EQ(root->find("GenreCell 0/Row/PackInfoCell 1"), c0);
}

TEST_F(SceneFixture, UiRectFollowsAnchorsPivotAndScale) {
    Scene::setCanvasSize({1080, 1920});
    Node* panel = Node::createUI("Panel", nullptr);
    // The insets of 100 and 200 leave 1920 - 300 = 1620 of the height, starting at y = 100.
    panel->rect = RectTransform::stretch(0, 100, 0, 200);
    EXPECT_EQ(panel->worldRect(), (Rect{0, 100, 1080, 1620}));
    Node* button = Node::createUI("Button", panel);
    // The panel's far corner is (1080, 1720); the offset moves it to (1070, 1710), and the
    // button's own far corner sits there, so it starts at (970, 1660).
    button->rect = RectTransform::at({1, 1}, {-10, -10}, {100, 50});
    EXPECT_EQ(button->worldRect(), (Rect{970, 1660, 100, 50}));
    // Scaling keeps the pivot at (1070, 1710) in place: 200 x 100 now starts at (870, 1610).
    button->scale = {2, 2, 1};
    EXPECT_EQ(button->worldRect(), (Rect{870, 1610, 200, 100}));
}

// Putting a node under itself or its own descendant is a caller's mistake: caught where the checks
// are on, refused where they are compiled out (the tree keeps its shape).
TEST_F(SceneFixture, ParentingUnderItselfOrADescendantIsCaughtOrRefused) {
    Node* a = Node::create("A");
    Node* b = Node::create("B", a);
    Node* c = Node::create("C", b);
    for (Node* under : {a, c}) {
        if constexpr (kAssertsActive) {
            // The death test runs in a child process, so the tree checked below is this process's
            // own, untouched by the failed call.
            GTEST_FLAG_SET(death_test_style, "threadsafe");
            EXPECT_DEATH(a->setParent(under), "under itself or one of its own descendants");
        } else {
            a->setParent(under);
        }
        EXPECT_EQ(a->parent(), nullptr);
        EXPECT_EQ(b->parent(), a);
        EXPECT_EQ(c->parent(), b);
    }
    c->setParent(a);  // a move that makes no cycle is still allowed
    EXPECT_EQ(c->parent(), a);
}

// The handlers a component keeps while enabled go right after its onDisable (and come back with
// the next onEnable); those kept for its life go right after its onDestroy.
TEST_F(SceneFixture, AComponentsConnectionsGoWithItsDisableAndItsDestroy) {
    Signal<> ping, life;
    Node* n = Node::create("Listener");
    n->addComponent<Listener>(&ping, &life);
    ping.dispatch();
    life.dispatch();
    n->setActive(false);
    ping.dispatch();
    life.dispatch();
    n->setActive(true);
    ping.dispatch();
    n->destroy();
    frame();
    ping.dispatch();
    life.dispatch();
    EXPECT_EQ(g_events, (std::vector<std::string>{"ping", "life", "ping", "disable", "life", "ping", "ping",
                                                  "disable", "life", "destroy"}));
    EXPECT_EQ(ping.listenerCount(), 0u);
    EXPECT_EQ(life.listenerCount(), 0u);
}
