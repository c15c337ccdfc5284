/*
 * Exercises a table that asks a data source for row counts, sizes and cells, and reports touches
 * to a delegate. Templates build a cell when none can be reused, so scrolling hands the same few
 * cells to new rows. The tests change the source, scroll or tap, then compare the cells in view,
 * their world positions and the rows recorded by the delegate. World y grows upwards while rows
 * run downwards, which is why expected positions are subtracted from the list's top.
 */
#include <map>
#include <set>

#include "UiFixture.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

using namespace vz::platform;

namespace vz::test {
namespace {

// Counts the calls the table makes on a cell, so the tests can tell that the cell is informed as
// well as the delegate.
struct CountingCell : TableViewCell {
    int selectedCalls = 0, highlightedCalls = 0, displays = 0;
    void SetSelected() override { ++selectedCalls; }
    void SetHighlighted() override { ++highlightedCalls; }
    void Display() override { ++displays; }
};

// Rows of `sizes`; even rows use "A" cells, odd rows "B" cells; cells are named "Cell {row}".
struct Source : TableViewDataSource, TableViewDelegate {
    std::vector<float> sizes;
    int made = 0;
    std::vector<int> selected, highlighted;
    int numberOfRowsForTableView(TableView&) override { return static_cast<int>(sizes.size()); }
    float sizeForRowInTableView(TableView&, int row) override { return sizes[static_cast<size_t>(row)]; }
    TableViewCell* cellForRowInTableView(TableView& tv, int row) override {
        auto* c = tv.reusableCellForIdentifier(row % 2 ? "B" : "A");
        // Set on every request, not in the template: a reused cell still carries the name of the
        // row it showed before.
        c->node().setName("Cell " + std::to_string(row));
        return c;
    }
    void tableViewDidSelectRow(TableView&, int row) override { selected.push_back(row); }
    void tableViewDidHighlightRow(TableView&, int row) override { highlighted.push_back(row); }
};

class TableViewTest : public UiFixture {
protected:
    TableView* table(Rect r, TableView::Orientation o = TableView::Orientation::Vertical) {
        Node* n = box(canvas, "List", r);
        auto* t = n->addComponent<TableView>();
        t->setOrientation(o);
        // No extra rows beyond the view, so the expected number of cells is simply view length
        // divided by row size.
        t->buffer = 0;
        for (const char* id : {"A", "B"})
            t->registerTemplate(id, [this, id](Node* parent) {
                Node* c = Node::createUI(std::string("new ") + id, parent);
                c->addComponent<UIImage>();
                // Runs when a cell is built and not when one is reused, which makes it the measure
                // of how well reuse works.
                ++src.made;
                return c->addComponent<CountingCell>();
            });
        return t;
    }
    Source src;
};

TEST_F(TableViewTest, OnlyRowsInViewHaveCellsAndCellsAreReusedByIdentifier) {
    TableView* t = table({100, 100, 600, 500});
    t->scrollRect()->inertia = false;
    src.sizes.assign(100, 100);
    t->setDataSource(&src);
    t->setDelegate(&src);
    EXPECT_EQ(t->rowCount(), 100);
    // A view of 500 holds five rows of 100, rows 0 to 4; row 5 starts exactly at the edge and gets
    // no cell.
    EXPECT_EQ(t->visibleCells().size(), 5u);
    EXPECT_NE(t->visibleCellForRow(4), nullptr);
    EXPECT_EQ(t->visibleCellForRow(5), nullptr);
    EXPECT_EQ(t->visibleCellForRow(3)->node().name(), "Cell 3");
    EXPECT_EQ(t->visibleCellForRow(3)->reuseIdentifier, "B");
    // Row 2 sits right under row 1, 100 units lower.
    EXPECT_FLOAT_EQ(t->visibleCellForRow(2)->node().worldRect().yMax(), 600 - 200);

    // The last position is 100 * 100 - 500 = 9500. Steps of half a row also stop where two rows
    // are cut off, so six are partly in view: three of each identifier.
    for (float p = 0; p <= 9500; p += 50) t->setScrollPosition(p);
    EXPECT_LE(src.made, 8);  // a handful of cells served all 100 rows
    EXPECT_NE(t->visibleCellForRow(99), nullptr);
    std::set<std::string> ids;
    for (auto* c : t->visibleCells()) {
        EXPECT_EQ(c->reuseIdentifier, c->row % 2 ? "B" : "A");
        EXPECT_EQ(c->node().name(), "Cell " + std::to_string(c->row));
    }
    t->scrollToStart();
    EXPECT_EQ(t->scrollPosition(), 0);
    EXPECT_NE(t->visibleCellForRow(0), nullptr);
}

TEST_F(TableViewTest, TapSelectsTheRowAndTouchHighlightsIt) {
    TableView* t = table({100, 100, 600, 500});
    src.sizes.assign(10, 100);
    t->setDataSource(&src);
    t->setDelegate(&src);
    tap({300, 450});  // the second row: 500..400 from the top at 600
    EXPECT_EQ(src.highlighted, (std::vector<int>{1}));
    EXPECT_EQ(src.selected, (std::vector<int>{1}));
    auto* cell = static_cast<CountingCell*>(t->visibleCellForRow(1));
    EXPECT_EQ(cell->selectedCalls, 1);
    EXPECT_EQ(cell->highlightedCalls, 1);
    // A drag is no tap.
    drag({300, 450}, {300, 300});
    EXPECT_EQ(src.selected.size(), 1u);
    // Selecting from code reaches the delegate just as a tap does. A row out of range is ignored,
    // so the count stays at two.
    t->selectRow(0);
    EXPECT_EQ(src.selected.back(), 0);
    t->selectRow(42);  // no such row
    EXPECT_EQ(src.selected.size(), 2u);
}

TEST_F(TableViewTest, ReloadReadsTheSourceAgainAndKeepsThePositionInRange) {
    TableView* t = table({100, 100, 600, 500});
    src.sizes.assign(50, 100);
    t->setDataSource(&src);
    // Valid for 50 rows, whose limit is 5000 - 500 = 4500, but far beyond the end once eight
    // remain.
    t->setScrollPosition(4000);
    src.sizes.assign(8, 100);
    t->reloadData();
    EXPECT_EQ(t->rowCount(), 8);
    EXPECT_FLOAT_EQ(t->scrollPosition(), 300);  // 800 of rows in a 500 view
    EXPECT_NE(t->visibleCellForRow(7), nullptr);
    auto* c = static_cast<CountingCell*>(t->visibleCellForRow(7));
    EXPECT_GE(c->displays, 1);
    // With no rows left, the cells that were in view must go as well.
    src.sizes.clear();
    t->reloadData();
    EXPECT_TRUE(t->visibleCells().empty());
}

TEST_F(TableViewTest, HorizontalRowsTakeTheirSizesAndTheTopMarginOffsetsThem) {
    TableView* t = table({0, 0, 1000, 200}, TableView::Orientation::Horizontal);
    src.sizes = {76, 152, 304, 76};
    t->setDataSource(&src);
    ASSERT_EQ(t->visibleCells().size(), 4u);
    // Row 2 starts after the first two sizes: 76 + 152 = 228. A horizontal row takes its width
    // from the source and its height from the list.
    EXPECT_FLOAT_EQ(t->visibleCellForRow(2)->node().worldRect().x, 228);
    EXPECT_FLOAT_EQ(t->visibleCellForRow(2)->node().worldRect().w, 304);
    EXPECT_FLOAT_EQ(t->visibleCellForRow(2)->node().worldRect().h, 200);
    EXPECT_FLOAT_EQ(t->contentLength(), 608);
    // The margin shifts the first row and counts towards the content length: 608 + 40 = 648.
    // layoutNow applies it without waiting for a frame.
    t->setTopMargin(40);
    t->layoutNow();
    EXPECT_FLOAT_EQ(t->visibleCellForRow(0)->node().worldRect().x, 40);
    EXPECT_FLOAT_EQ(t->contentLength(), 648);
}

TEST_F(TableViewTest, NestedListsKeepTheirTapsApart) {
    // A vertical list of rows, each row a horizontal list: a tap on an inner card selects it in
    // the inner list only.
    Node* outerNode = box(canvas, "Outer", {0, 0, 1080, 1200});
    auto* outer = outerNode->addComponent<TableView>();
    struct RowSource : TableViewDataSource, TableViewDelegate {
        Source* inner;
        std::vector<int> selected;
        int numberOfRowsForTableView(TableView&) override { return 3; }
        float sizeForRowInTableView(TableView&, int) override { return 300; }
        TableViewCell* cellForRowInTableView(TableView& tv, int row) override {
            auto* c = tv.reusableCellForIdentifier("Row");
            // Relies on the row template below, which puts a TableView on a child of the cell.
            auto* innerTable = c->node().getComponentInChildren<TableView>();
            innerTable->setDataSource(inner);
            innerTable->setDelegate(inner);
            return c;
        }
        void tableViewDidSelectRow(TableView&, int row) override { selected.push_back(row); }
    } rows;
    // Must be set before the outer table gets its source, because cells are requested from then on
    // and each passes this pointer to its inner table.
    rows.inner = &src;
    src.sizes.assign(6, 250);
    outer->registerTemplate("Row", [this](Node* parent) {
        Node* r = Node::createUI("Row", parent);
        Node* strip = Node::createUI("Strip", r);
        strip->rect = RectTransform::stretch();
        auto* inner = strip->addComponent<TableView>();
        inner->setOrientation(TableView::Orientation::Horizontal);
        // Both identifiers are needed even though their cells are alike: the shared source asks
        // for "A" or "B" by row parity.
        inner->registerTemplate("A", [this](Node* p) {
            Node* c = Node::createUI("Card", p);
            c->addComponent<UIImage>();
            return c->addComponent<CountingCell>();
        });
        inner->registerTemplate("B", [this](Node* p) {
            Node* c = Node::createUI("Card", p);
            c->addComponent<UIImage>();
            return c->addComponent<CountingCell>();
        });
        return r->addComponent<TableViewCell>();
    });
    outer->setDataSource(&rows);
    outer->setDelegate(&rows);
    // 450 below the top lies in row 1 (300 to 600), and x = 600 lies in card 2 (500 to 750).
    tap({600, 1200 - 450});  // row 1, card 2
    EXPECT_EQ(src.selected, (std::vector<int>{2}));
    EXPECT_TRUE(rows.selected.empty());
}

}  // namespace
}  // namespace vz::test
