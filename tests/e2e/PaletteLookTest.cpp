// The palette's looks on the real app's drawn frames: pattern cells in their group's colour with
// readable labels, the group strip's fades where more chips follow, no text under 11 sp.
#include <algorithm>

#include "ScreensFixture.h"
#include "palette/PatternTVCell.h"
#include "palette/PatternsTVController.h"
#include "platform/render/Contrast.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollRect.h"
#include "scenes/Theme.h"

namespace {

using namespace vz;
using namespace vz::platform;
using vz::test::ScreensTest;

class PaletteLookTest : public ScreensTest {
protected:
    std::shared_ptr<Image> shot() {
        app->frames(1);
        return drawnFrame();
    }
    static Color pixel(const Image& img, Vec2 canvas) {
        return pixelAt(img, RenderSystem::canvasToScreen(canvas));
    }
    static Node* node(const std::string& path) {
        Node* n = Node::findByPath(path);
        EXPECT_NE(n, nullptr) << path;
        return n;
    }
    void wheel(const std::string& target, Vec2 notches) {
        InputEvent e{InputEvent::Type::Wheel, 0, at(target), {}};
        e.wheel = notches;
        Engine::instance().inject(e);
        app->frames(30);
    }
    static orlenti::Vesmira::Packs::PatternsGroupSOPtr selectedGroup() {
        return PatternsTVController::I ? PatternsTVController::I->currentPatternsGroup() : nullptr;
    }
};

TEST_F(PaletteLookTest, PatternCellsAreDrawnInTheirGroupsColourWithReadableLabels) {
    ASSERT_TRUE(openPack(0));
    for (int group : {0, 1, 2, 3}) {
        tap("GroupsTV/Cell " + std::to_string(group));
        app->frames(20);  // the cells' press and the strip settle
        const auto g = selectedGroup();
        ASSERT_TRUE(g);
        Node* cellNode = node("PatternsTV/Cell 0");
        ASSERT_NE(cellNode, nullptr);
        auto* cell = cellNode->getComponent<PatternTVCell>();
        ASSERT_NE(cell, nullptr);
        auto img = shot();
        ASSERT_TRUE(img);
        const Rect r = cell->mainImage->node().worldRect();
        // The body, right of the labels, in the group's colour (the pack paints its tile images in
        // it, light at the top, darker at the bottom) and far from the near-black panel.
        const Color body = pixel(*img, {r.x + r.w * 0.75f, r.y + r.h * 0.5f});
        EXPECT_NEAR(body.r, g->color.r * cell->look().imageColor.r, 0.12f) << g->groupName;
        EXPECT_NEAR(body.g, g->color.g * cell->look().imageColor.g, 0.12f) << g->groupName;
        EXPECT_NEAR(body.b, g->color.b * cell->look().imageColor.b, 0.12f) << g->groupName;
        EXPECT_GT(Contrast::ratio(body, scenes::Theme::panel), 2.5f) << g->groupName;
        // Each label against the cell drawn around it: beside its box, above and below it.
        for (auto* label : {cell->numberText, cell->markText}) {
            const Rect b = label->node().worldRect();
            for (Vec2 p :
                 {Vec2{b.x + b.w + 4, b.y + b.h / 2}, Vec2{b.x + 6, b.y + b.h + 2}, Vec2{b.x + 6, b.y - 2}}) {
                if (!r.contains(p)) continue;
                EXPECT_GE(Contrast::ratio(label->color, pixel(*img, p)), Contrast::kReadable)
                    << g->groupName << " " << label->node().name() << " at " << p.x << "," << p.y;
            }
        }
    }
}

TEST_F(PaletteLookTest, TheGroupStripFadesAtAnEndOnlyWhileMoreChipsLieBeyondIt) {
    ASSERT_TRUE(openPack(0));
    app->frames(10);
    Node* fades = node("GroupsTVFades");
    ASSERT_NE(fades, nullptr);
    Node* start = fades->findChild("StartFade");
    Node* end = fades->findChild("EndFade");
    ASSERT_TRUE(start && end);
    auto* scroll = node("GroupsTV")->getComponent<ScrollRect>();
    ASSERT_GT(scroll->maxScrollOffset().x, 0) << "the pack's chips fit the strip";
    EXPECT_FALSE(start->activeSelf());
    EXPECT_TRUE(end->activeSelf());
    {
        // Drawn: the chip strip's right end darkens towards the panel.
        auto img = shot();
        const Rect e = end->worldRect();
        EXPECT_TRUE(end->activeInHierarchy());
        const Color edge = pixel(*img, {e.x + e.w - 3, e.y + e.h / 2});
        EXPECT_LT(Contrast::ratio(edge, scenes::Theme::panel), 1.1f);
    }

    wheel("GroupsTV", {1, 0});
    EXPECT_TRUE(start->activeSelf());
    EXPECT_TRUE(end->activeSelf());

    wheel("GroupsTV", {40, 0});
    ASSERT_FLOAT_EQ(scroll->scrollOffset().x, scroll->maxScrollOffset().x);
    EXPECT_TRUE(start->activeSelf());
    EXPECT_FALSE(end->activeSelf());
}

// Every text of the screens, the popups built with them included, is at least 11 sp; a label
// that shrinks to fit a long word does not shrink below it either.
TEST_F(PaletteLookTest, NoTextIsSmallerThanElevenSp) {
    // Every screen once, so that each has built its cells; then every text of the scene.
    tap("MyTracksTab");
    app->frames(30);
    tap("MoreTab");
    app->frames(30);
    tap("PackSelectorTab");
    app->frames(30);
    ASSERT_TRUE(openPack(0));
    int texts = 0;
    auto walk = [&](auto& self, Node* n, std::string path) -> void {
        path += "/" + n->name();
        if (auto* t = n->getComponent<UIText>()) {
            ++texts;
            EXPECT_GE(t->fontSize, scenes::Theme::minTextSize) << path;
            if (auto* l = dynamic_cast<Label*>(t); l && l->minFontSize > 0) {
                EXPECT_GE(l->minFontSize, scenes::Theme::minTextSize) << path;
            }
        }
        for (size_t i = 0; i < n->childCount(); ++i) self(self, n->child(i), path);
    };
    for (const auto& root : Scene::roots()) walk(walk, root.get(), "");
    EXPECT_GT(texts, 0);
}

}  // namespace
