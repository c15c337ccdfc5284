/*
 * Checks the cell grid's coordinate conversions and tile storage, and the collision queries that
 * decide whether a range of cells is free. Each test starts with a cleared scene holding one grid
 * of 149 by 15 unit cells whose lower-left corner is at (-3, 2). tile() places colliders in cell
 * terms and blocked() asks about them the same way, so the expected values can be worked out in
 * columns and rows. The collision world is global, and its exact counts rely on the scene being
 * cleared around each test.
 */
#include <gtest/gtest.h>

#include "platform/grid/BoxCollider2D.h"
#include "platform/grid/CellGrid.h"
#include "platform/grid/CollisionWorld2D.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

using namespace vz::platform;

namespace {

class GridTest : public ::testing::Test {
protected:
    // Columns run from 0 to 148 and rows from 0 to 14. Cell (0, 0) covers x -3 to -2 and y 2 to 3.
    void SetUp() override {
        Scene::clear();
        root = Node::create("Grid");
        root->position = {-3, 2, 0};
        grid = root->addComponent<CellGrid>();
        grid->setSize({149, 15, 1});
    }
    void TearDown() override { Scene::clear(); }

    // A tile-like collider: its box starts at the left edge of cell `col` and spans `width`.
    BoxCollider2D* tile(int col, int row, float width, float z = 0) {
        // The node stands at the centre of cell `col`, and the offset moves the box so that its
        // left edge meets the cell's. With width 3 the offset is 1, so the box runs from 0.5 left
        // of the centre to 2.5 right of it: three whole cells.
        Node* n = Node::create("T", root);
        const Vec3 c = grid->getCellCenterWorld({col, row, 0});
        n->setWorldPosition({c.x, c.y, z});
        auto* box = n->addComponent<BoxCollider2D>();
        box->size = {width, 1};
        box->offset = {width / 2 - 0.5f, 0};
        return box;
    }

    // Queries from the centre of the first cell to the centre of the last, not from edge to edge,
    // so a tile that merely touches the range does not block it. With one bar both corners are the
    // same point.
    bool blocked(int col, int row, int bars) const {
        const Vec3 a = grid->getCellCenterWorld({col, row, 0});
        const Vec3 e = grid->getCellCenterWorld({col + bars - 1, row, 0});
        return CollisionWorld2D::main().overlapArea(a.xy(), e.xy()) != nullptr;
    }

    Node* root = nullptr;
    CellGrid* grid = nullptr;
};

TEST_F(GridTest, CellCentresAndPointToCellAreInverse) {
    // Half a cell is added to the corner: -3 + 0.5 and 2 + 0.5. For cell (148, 14) that is -3 +
    // 148.5 = 145.5 and 2 + 14.5 = 16.5.
    EXPECT_EQ(grid->getCellCenterWorld({0, 0, 0}), (Vec3{-2.5f, 2.5f, 0}));
    EXPECT_EQ(grid->getCellCenterWorld({148, 14, 0}), (Vec3{145.5f, 16.5f, 0}));
    EXPECT_EQ(grid->cellToWorld({0, 0, 0}), (Vec3{-3, 2, 0}));
    // Two of these cells lie outside the grid: the conversions do not clamp.
    for (Vec3i c : {Vec3i{0, 0, 0}, Vec3i{148, 14, 0}, Vec3i{-1, 3, 0}, Vec3i{151, -2, 0}})
        EXPECT_EQ(grid->worldToCell(grid->getCellCenterWorld(c)), c);
    // Lower-left edges belong to the cell; a point just below belongs to the previous one.
    EXPECT_EQ(grid->worldToCell({-3, 2, 7}), (Vec3i{0, 0, 0}));
    // -0.001 of a cell must give -1, so the conversion rounds down rather than towards zero.
    EXPECT_EQ(grid->worldToCell({-3.001f, 1.999f, 0}), (Vec3i{-1, -1, 0}));
    // The node's scale scales the cells.
    root->scale = {2, 0.5f, 1};
    EXPECT_EQ(grid->worldCellSize(), (Vec2{2, 0.5f}));
    // x is -3 + 1.5 * 2 = 0 and y is 2 + 1.5 * 0.5 = 2.75. Going back, (0.9 + 3) / 2 = 1.95 and
    // (2.99 - 2) / 0.5 = 1.98 both round down to 1.
    EXPECT_EQ(grid->getCellCenterWorld({1, 1, 0}), (Vec3{0, 2.75f, 0}));
    EXPECT_EQ(grid->worldToCell({0.9f, 2.99f, 0}), (Vec3i{1, 1, 0}));
}

TEST_F(GridTest, TilesFillAndResize) {
    // Both corners are included. The second fill covers rows 0 to 13, so only row 14 keeps the 2.
    grid->boxFill(2, {0, 0, 0}, {148, 14, 0});
    grid->boxFill(1, {0, 0, 0}, {148, 13, 0});
    EXPECT_EQ(grid->getTile({5, 13, 0}), 1);
    EXPECT_EQ(grid->getTile({148, 14, 0}), 2);
    EXPECT_EQ(grid->getTile({149, 14, 0}), 0);  // outside
    grid->boxFill(3, {-5, -5, 0}, {0, 0, 0});   // clipped to the grid
    EXPECT_EQ(grid->getTile({0, 0, 0}), 3);
    // Tiles must keep their coordinates, although a new width changes where a row starts in a
    // row-by-row store. Rows from 15 up are new and read 0.
    grid->setSize({10, 20, 1});
    EXPECT_EQ(grid->getTile({0, 0, 0}), 3);
    EXPECT_EQ(grid->getTile({9, 14, 0}), 2);
    EXPECT_EQ(grid->getTile({9, 15, 0}), 0);
    EXPECT_FALSE(grid->contains({10, 0, 0}));
}

TEST_F(GridTest, CellsInRectClampToTheGrid) {
    Vec3i a, b;
    ASSERT_TRUE(grid->cellsInRect({-10, 0, 13.5f, 5}, a, b));  // x -10..3.5, y 0..5
    EXPECT_EQ(a, (Vec3i{0, 0, 0}));
    // The right edge 3.5 is 6.5 cells from -3, so column 6. The top edge 5 is exactly the lower
    // edge of row 3, which still counts.
    EXPECT_EQ(b, (Vec3i{6, 3, 0}));
    EXPECT_FALSE(grid->cellsInRect({-100, 0, 10, 5}, a, b));
}

TEST_F(GridTest, DropRuleSegmentAgainstATwoBarTile) {
    tile(13, 4, 2);  // covers columns 13 and 14 of row 4
    struct Case {
        int col, bars;
        bool blocked;
    } cases[] = {{9, 4, false}, {10, 4, true}, {14, 4, true}, {15, 4, false}, {11, 2, false},
                 {12, 2, true}, {13, 1, true}, {14, 1, true}, {12, 1, false}};
    // The tile spans x 10 to 12. Four bars from column 9 end at the centre of column 12, x 9.5,
    // and are free; from column 10 they end at 10.5 and hit. Column 15 starts at 12.5, past the
    // tile.
    for (auto c : cases) EXPECT_EQ(blocked(c.col, 4, c.bars), c.blocked) << c.col << " x" << c.bars;
    EXPECT_FALSE(blocked(10, 3, 4));  // another row never blocks
    EXPECT_FALSE(blocked(10, 5, 4));
}

TEST_F(GridTest, CollidersOffMovedOrDestroyed) {
    BoxCollider2D* box = tile(13, 4, 2);
    EXPECT_EQ(CollisionWorld2D::main().count(), 1u);
    box->setEnabled(false);
    EXPECT_FALSE(blocked(13, 4, 1));
    box->setEnabled(true);
    EXPECT_TRUE(blocked(13, 4, 1));
    // The box follows its node and its scale.
    box->node().position.x += 10;
    // The position is changed directly, with no call to the collider, so queries must read the
    // node's current transform.
    EXPECT_FALSE(blocked(13, 4, 1));
    EXPECT_TRUE(blocked(23, 4, 1));
    box->node().scale = {1.5f, 1, 1};
    // The scale applies to the offset as well: the box now runs from x 19.75 to 22.75 and reaches
    // the centre of column 25 at 22.5. Unscaled it ended at 22.
    EXPECT_TRUE(blocked(25, 4, 1));  // 3 units wide from the left edge of 23
    // A destroyed node is gone from queries at once and unregistered at the end of the frame.
    box->node().destroy();
    EXPECT_FALSE(blocked(23, 4, 1));
    Scene::flushDestroyed();
    EXPECT_EQ(CollisionWorld2D::main().count(), 0u);
    // Deactivating the node takes its collider out too.
    BoxCollider2D* other = tile(2, 2, 1);
    other->node().setActive(false);
    // Unlike destroy(), deactivating unregisters the collider at once, without a flush.
    EXPECT_EQ(CollisionWorld2D::main().count(), 0u);
    other->node().setActive(true);
    EXPECT_TRUE(blocked(2, 2, 1));
}

// All three tiles cover cell (6, 5). The smallest z comes first, and between equal z the one
// created last wins, so `later` precedes `back`.
TEST_F(GridTest, PointQueriesPreferTheNearestCollider) {
    BoxCollider2D* back = tile(5, 5, 3, 0);
    BoxCollider2D* front = tile(6, 5, 1, -1);
    BoxCollider2D* later = tile(4, 5, 3, 0);
    const Vec3 p = grid->getCellCenterWorld({6, 5, 0});
    auto hits = CollisionWorld2D::main().overlapPointAll(p.xy());
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], front);
    EXPECT_EQ(hits[1], later);
    EXPECT_EQ(hits[2], back);
    EXPECT_EQ(CollisionWorld2D::main().overlapPoint(grid->getCellCenterWorld({20, 5, 0}).xy()), nullptr);
}

}  // namespace
