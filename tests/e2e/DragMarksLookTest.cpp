// Drags and the pattern popup on the real app with a real pack: the landing cells are outlined
// in the group's colour (the palette chip's) where a drop is taken and in red where it is not,
// a refused drop flashes, the popup's tile is marked on the drawn frame, and a copy keeps its
// "drag to place" hint until it is picked up.
#include <algorithm>

#include "ScreensFixture.h"
#include "editor/grid/DropHint.h"
#include "editor/tiles/PatternPopupMarks.h"
#include "editor/tiles/TileBar.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::TrackList::DropHint;
using orlenti::Vesmira::comp::TrackList::PatternPopupMarks;
using orlenti::Vesmira::comp::TrackList::TrackList;
using vz::test::ScreensTest;
using Tile = orlenti::Vesmira::comp::TrackList::AudioPatternTilePresenter05f;

class DragMarksLookTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(openEditor(0));
        hint = Node::findByPath("DropHint")->getComponent<DropHint>();
        marks = Node::findByPath("PatternPopupMarks")->getComponent<PatternPopupMarks>();
        ASSERT_TRUE(hint && marks);
    }
    static TrackList& grid() { return *TrackList::I; }
    // Holds a palette cell until it lets go of a tile and moves that over `to`, still held.
    void dragOver(const std::string& from, Vec2 to) {
        const Vec2 a = at(from);
        finger(InputEvent::Type::FingerDown, a);
        app->frames(30);
        for (int k = 1; k <= 20; ++k) {
            finger(InputEvent::Type::FingerMove, a + (to - a) * (k / 20.f));
            app->frames(1);
        }
    }
    DropHint* hint = nullptr;
    PatternPopupMarks* marks = nullptr;
};

TEST_F(DragMarksLookTest, OutlineInTheGroupsColourOrRedAndARefusedDropFlashes) {
    // The first group's colour as its chip in the palette shows it.
    Node* chip = Node::findByPath("GroupsTV/Cell 0");
    ASSERT_TRUE(chip);
    auto* group = chip->getComponentInChildren<GroupTVCell>();
    ASSERT_TRUE(group && group->groupColorIndicator);
    const Color groupColour = group->groupColorIndicator->color.withAlpha(1);

    dragOver("PatternsTV/Cell 0", cell(3, 9));  // the tile rides a row above the finger
    ASSERT_EQ(hint->hints().size(), 1u);
    EXPECT_EQ(hint->hints()[0].cell, (Vec3i{3, 10, 0}));
    EXPECT_TRUE(hint->hints()[0].allowed);
    EXPECT_EQ(hint->hints()[0].color, groupColour);
    finger(InputEvent::Type::FingerUp, cell(3, 9));
    app->frames(2);
    Tile* placed = tileAt(3, 10);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(hint->hints().empty());
    const int cells = storedCells();

    // A second one over the first: red while held there, and a flash when let go of.
    dragOver("PatternsTV/Cell 0", cell(3, 9));
    ASSERT_EQ(hint->hints().size(), 1u);
    EXPECT_FALSE(hint->hints()[0].allowed);
    EXPECT_EQ(hint->hints()[0].color, hint->refusedColor);
    finger(InputEvent::Type::FingerUp, cell(3, 9));
    app->frames(1);
    EXPECT_EQ(hint->flashes().size(), 1u);
    EXPECT_EQ(tileAt(3, 10), placed);
    EXPECT_EQ(storedCells(), cells);  // the rule is unchanged: nothing stored
    EXPECT_EQ(grid().allPresenters().size(), 1u);
    app->frames(40);
    EXPECT_TRUE(hint->flashes().empty());
}

TEST_F(DragMarksLookTest, PopupMarksItsTileAndTheCopyWaitsWithItsHint) {
    dragToCell("PatternsTV/Cell 0", 2, 9);
    Tile* t = tileAt(2, 10);
    ASSERT_TRUE(t);
    auto touch = [&](Vec2 p) {
        finger(InputEvent::Type::FingerDown, p);
        app->frames(2);
        finger(InputEvent::Type::FingerUp, p);
        app->frames(20);
    };
    touch(cell(2, 10));
    ASSERT_EQ(marks->markedTile(), t);
    // On the drawn frame: the light ring just left of the bar.
    const Camera& cam = grid().scene.mainCamera;
    const float scale =
        RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
    const Rect bar = t->tileImage->worldBounds();
    const Vec2 ring = cam.worldToScreen({bar.x + t->tileImage->margin, bar.y + bar.h / 2}) -
                      Vec2{marks->outlineCanvasUnits * scale, 0};
    auto img = drawnFrame();
    ASSERT_TRUE(img);
    const Color c = pixelAt(*img, ring);
    EXPECT_GT(std::min({c.r, c.g, c.b}), 0.8f) << c.r << " " << c.g << " " << c.b;

    tap("PatternPopup/DuplicateButton");
    app->frames(20);
    EXPECT_EQ(marks->markedTile(), nullptr);
    ASSERT_EQ(marks->copiesAwaitingDrag().size(), 1u);
    Tile* copy = marks->copiesAwaitingDrag()[0];
    app->frames(60);
    ASSERT_EQ(marks->copiesAwaitingDrag().size(), 1u);
    // Picked up: the hint goes at once; placed in a free cell, it stays gone.
    const Vec3 pc = copy->node().worldPosition();
    const Vec2 onCopy = cam.worldToScreen({pc.x + 0.5f, pc.y + 0.2f});
    finger(InputEvent::Type::FingerDown, onCopy);
    app->frames(30);
    ASSERT_TRUE(copy->dragFinger);
    EXPECT_TRUE(marks->copiesAwaitingDrag().empty());
    const Vec2 to = cell(6, 7);
    for (int k = 1; k <= 10; ++k) {
        finger(InputEvent::Type::FingerMove, onCopy + (to - onCopy) * (k / 10.f));
        app->frames(1);
    }
    finger(InputEvent::Type::FingerUp, to);
    app->frames(2);
    EXPECT_TRUE(copy->wasAlreadySuccesfullyDropped());
    EXPECT_TRUE(marks->copiesAwaitingDrag().empty());
    EXPECT_EQ(tilesOnGrid(), 2);
}

}  // namespace
