#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace vz::platform {

// Uses the scroll area already on the node or adds one, and opens just the axis the list runs
// along.
void TableView::awake() {
    scroll_ = node().getComponent<ScrollRect>();
    if (!scroll_) scroll_ = node().addComponent<ScrollRect>();
    scroll_->horizontal = orientation == Orientation::Horizontal;
    scroll_->vertical = orientation == Orientation::Vertical;
}

void TableView::setOrientation(Orientation o) {
    orientation = o;
    if (scroll_) {
        scroll_->horizontal = o == Orientation::Horizontal;
        scroll_->vertical = o == Orientation::Vertical;
    }
    if (dataSource_) reloadData();
}

void TableView::onEnable() {
    whileEnabled(Input::onFingerDown().connect([this](Finger& f) {
        if (TableViewCell* c = cellUnder(f)) {
            c->SetHighlighted();
            if (delegate_) delegate_->tableViewDidHighlightRow(*this, c->row);
        }
    }));
    whileEnabled(Input::onFingerTap().connect([this](Finger& f) {
        if (TableViewCell* c = cellUnder(f)) selectRow(c->row);
    }));
    if (scroll_) whileEnabled(scroll_->onScroll.connect([this] { refresh(false); }));
}

Node* TableView::content() const { return scroll_ ? scroll_->content : nullptr; }

void TableView::setDataSource(TableViewDataSource* source) {
    dataSource_ = source;
    reloadData();
}

void TableView::registerTemplate(const std::string& id, CellFactory factory) {
    templates_[id] = std::move(factory);
}

TableViewCell* TableView::reusableCellForIdentifier(const std::string& id) {
    auto& pool = pools_[id];
    TableViewCell* cell = nullptr;
    while (!pool.empty() && !cell) {
        cell = pool.back();
        pool.pop_back();
        if (!NodeRef(&cell->node()).get()) cell = nullptr;  // destroyed by someone meanwhile
    }
    if (!cell) {
        auto it = templates_.find(id);
        if (it == templates_.end() || !it->second) {
            Log::error("no cell template registered for " + id);
            return nullptr;
        }
        cell = it->second(content());
        if (!cell) return nullptr;
        if (cell->node().parent() != content()) cell->node().setParent(content());
    }
    // The identifier is stamped here because park later files the cell under it; otherwise the
    // cell would not return to the pool it is looked up in.
    cell->reuseIdentifier = id;
    cell->tableView = this;
    cell->node().setActive(true);
    return cell;
}

void TableView::park(TableViewCell* cell) {
    cell->row = -1;
    cell->node().setActive(false);
    pools_[cell->reuseIdentifier].push_back(cell);
}

void TableView::reloadData() {
    // Cells are given up before the sizes are read, so rows in range are asked for anew even when
    // their numbers stay the same.
    for (auto& [row, cell] : visible_) park(cell);
    visible_.clear();
    sizes_.clear();
    starts_.clear();
    if (dataSource_) {
        const int n = std::max(0, dataSource_->numberOfRowsForTableView(*this));
        sizes_.reserve(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            sizes_.push_back(std::max(0.f, dataSource_->sizeForRowInTableView(*this, r)));
    }
    // Sizes were raised to at least 0, so the starts never decrease, which the binary searches in
    // refresh need. With a margin of 10 and rows of 50, 70 and 30 they are 10, 60 and 130.
    float at = topMargin_;
    for (float s : sizes_) {
        starts_.push_back(at);
        at += s;
    }
    // The content must have its new length before the offset is set again, since the allowed range
    // follows from it.
    fitContent();
    // Keep the position, inside the new range.
    if (scroll_) scroll_->setScrollOffset(scroll_->scrollOffset());
    refresh(true);
    onReloaded.dispatch();
}

void TableView::setTopMargin(float margin) {
    if (margin == topMargin_) return;
    topMargin_ = margin;
    // Only the starts shift; the stored sizes are summed again without asking the data source.
    float at = topMargin_;
    for (size_t i = 0; i < sizes_.size(); ++i) {
        starts_[i] = at;
        at += sizes_[i];
    }
    fitContent();
    for (auto& [row, cell] : visible_) place(cell, row);
}

void TableView::setBottomMargin(float margin) {
    if (margin == bottomMargin_) return;
    bottomMargin_ = margin;
    fitContent();
}

void TableView::layoutNow() { refresh(true); }

float TableView::scrollPosition() const {
    if (!scroll_) return 0;
    const Vec2 o = scroll_->scrollOffset();
    return orientation == Orientation::Vertical ? o.y : o.x;
}

void TableView::setScrollPosition(float p) {
    if (!scroll_) return;
    scroll_->setScrollOffset(orientation == Orientation::Vertical ? Vec2{0, p} : Vec2{p, 0});
    // While the list is disabled it does not listen to onScroll, so the cells are updated here; if
    // the signal already did it, this call ends early.
    refresh(false);
}

void TableView::scrollToStart() {
    if (!scroll_) return;
    scroll_->scrollToStart();
    refresh(false);
}

float TableView::rowStart(int row) const {
    return row >= 0 && row < rowCount() ? starts_[static_cast<size_t>(row)] : 0;
}
float TableView::rowSize(int row) const {
    return row >= 0 && row < rowCount() ? sizes_[static_cast<size_t>(row)] : 0;
}
float TableView::contentLength() const {
    // The last start already includes the top margin. With margins of 10 and 20 and rows of 50 and
    // 70, the starts are 10 and 60, and the length is 60 + 70 + 20 = 150.
    return (sizes_.empty() ? topMargin_ : starts_.back() + sizes_.back()) + bottomMargin_;
}

float TableView::viewLength() const {
    if (!scroll_) return 0;
    const Vec2 v = scroll_->viewportSize();
    return orientation == Orientation::Vertical ? v.y : v.x;
}

TableViewCell* TableView::visibleCellForRow(int row) const {
    auto it = visible_.find(row);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<TableViewCell*> TableView::visibleCells() const {
    std::vector<TableViewCell*> out;
    for (auto& [row, cell] : visible_) out.push_back(cell);
    return out;
}

// A row out of view has no cell to tell, but the delegate still hears of it.
void TableView::selectRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    if (TableViewCell* c = visibleCellForRow(row)) c->SetSelected();
    if (delegate_) delegate_->tableViewDidSelectRow(*this, row);
}

void TableView::place(TableViewCell* cell, int row) {
    cell->row = row;
    RectTransform& r = cell->node().rect;
    // The cell hangs from the content's top edge and stretches over its width. The canvas y axis
    // points up, so a row starting at 300 is placed at y -300.
    if (orientation == Orientation::Vertical) {
        r.anchorMin = {0, 1};
        r.anchorMax = {1, 1};
        r.pivot = {0.5f, 1};
        r.anchoredPosition = {0, -rowStart(row)};
        r.sizeDelta = {0, rowSize(row)};
    } else {
        r.anchorMin = {0, 0};
        r.anchorMax = {0, 1};
        r.pivot = {0, 0.5f};
        r.anchoredPosition = {rowStart(row), 0};
        r.sizeDelta = {rowSize(row), 0};
    }
}

// Across the list the content is as wide as the viewport, leaving nothing to scroll that way.
void TableView::fitContent() {
    if (!scroll_) return;
    const Vec2 v = scroll_->viewportSize();
    const Vec2 want =
        orientation == Orientation::Vertical ? Vec2{v.x, contentLength()} : Vec2{contentLength(), v.y};
    if (!(want == scroll_->contentSize())) scroll_->setContentSize(want);
}

void TableView::refresh(bool force) {
    fitContent();
    const float offset = scrollPosition(), view = viewLength();
    if (!force && offset == shownOffset_ && view == shownView_) return;
    shownOffset_ = offset;
    shownView_ = view;
    int first = 0, last = -1;
    if (!sizes_.empty() && dataSource_) {
        // With rows of 100, no margin, an offset of 250, a view of 300 and a buffer of 100, lo is
        // 150 and hi is 650. Row 1 ends at 200 and is the first kept; row 6 starts at 600 and is
        // the last.
        const float lo = offset - buffer, hi = offset + view + buffer;
        // First row ending after lo, last row starting before hi.
        first = static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), lo) - starts_.begin()) - 1;
        first = std::max(0, first);
        while (first < rowCount() && rowStart(first) + rowSize(first) <= lo) ++first;
        last = static_cast<int>(std::lower_bound(starts_.begin(), starts_.end(), hi) - starts_.begin()) - 1;
        last = std::min(last, rowCount() - 1);
    }
    // The same range means the same cells, so small scroll steps end here. A forced pass goes on
    // and asks again for rows that have no cell.
    if (!force && first == firstShown_ && last == lastShown_) return;
    // Leaving cells are parked before new rows are requested, so that the data source can reuse
    // them in this same pass.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first < first || it->first > last) {
            park(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    firstShown_ = first;
    lastShown_ = last;
    for (int r = first; r <= last; ++r) {
        if (visible_.count(r)) continue;
        TableViewCell* c = dataSource_->cellForRowInTableView(*this, r);
        // A row without a cell stays blank and out of visible_, so a later pass that gets this far
        // asks for it again.
        if (!c) continue;
        if (c->node().parent() != content()) c->node().setParent(content());
        c->tableView = this;
        place(c, r);
        // The cell is placed and recorded before Display, which can therefore rely on its row, its
        // rectangle and visibleCellForRow.
        visible_[r] = c;
        c->Display();
    }
}

// Also catches a resized viewport, which refresh compares along with the offset.
void TableView::lateUpdate() { refresh(false); }

// Climbs from the topmost node hit, remembering the node just below. On reaching the content, that
// node is its direct child, the only place where a cell component is looked for. A touch on bare
// content yields null.
TableViewCell* TableView::cellUnder(const Finger& f) const {
    Node* hit = RenderSystem::raycastUI(f.screenPosition);
    Node* below = nullptr;
    for (Node* n = hit; n; below = n, n = n->parent()) {
        if (n == content()) {
            if (!below) return nullptr;
            auto* c = below->getComponent<TableViewCell>();
            return c && c->row >= 0 ? c : nullptr;
        }
        // A nested list nearer the touch owns it.
        if (auto* t = n->getComponent<TableView>(); t && t != this) return nullptr;
    }
    return nullptr;
}

}  // namespace vz::platform
