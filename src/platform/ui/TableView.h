#pragma once
// A recycling list, vertical (rows from the top) or horizontal (from the left), over a
// ScrollRect on the same node. It asks its data source for the row count, each row's size and
// the cell of each row that comes into view, and parks cells that leave the view in a pool per
// reuse identifier, from which the data source takes them again. Taps select rows, touches
// highlight them; both reach the delegate. Main thread only.
//
//   table->registerTemplate("GroupTVCell", [](Node* parent) { return makeGroupCell(parent); });
//   table->setDataSource(this);   // reads the rows
//   // in cellForRowInTableView: auto* c = tv.reusableCellForIdentifier("GroupTVCell"); ...
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class Finger;
class Node;
class ScrollRect;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

class TableView : public Component {
public:
    enum class Orientation { Vertical, Horizontal };
    using CellFactory = std::function<TableViewCell*(Node* parent)>;

    Orientation orientation = Orientation::Vertical;
    // Changes the orientation after the list woke (its scroll area follows).
    void setOrientation(Orientation o);
    // Extra cells kept laid out beyond each end of the view (canvas units).
    float buffer = 100;

    TableViewDataSource* dataSource() const { return dataSource_; }
    // Setting a data source reads its rows at once.
    void setDataSource(TableViewDataSource* source);
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* d) { delegate_ = d; }

    // How to make a new cell for `reuseIdentifier` when its pool is empty.
    void registerTemplate(const std::string& reuseIdentifier, CellFactory factory);
    // A parked cell of that identifier, or a new one from its template (null and a log line
    // when none is registered); active, under the list's content.
    TableViewCell* reusableCellForIdentifier(const std::string& reuseIdentifier);

    // Parks every cell and asks the data source again.
    void reloadData();
    // Space before the first row (canvas units).
    float topMargin() const { return topMargin_; }
    void setTopMargin(float margin);
    // Space after the last row, so that its end can scroll clear of a bar drawn over the list.
    float bottomMargin() const { return bottomMargin_; }
    void setBottomMargin(float margin);
    // Brings the cells in view up to date now.
    void layoutNow();
    void scrollToStart();
    // Scroll offset along the list.
    float scrollPosition() const;
    void setScrollPosition(float position);

    int rowCount() const { return static_cast<int>(sizes_.size()); }
    float rowStart(int row) const;
    float rowSize(int row) const;
    // Length of every row plus both margins.
    float contentLength() const;
    // The cell showing `row` now, or null when the row is out of view.
    TableViewCell* visibleCellForRow(int row) const;
    std::vector<TableViewCell*> visibleCells() const;
    // Selects `row` as a tap does: the cell's SetSelected (when in view), then the delegate.
    void selectRow(int row);

    ScrollRect* scrollRect() const { return scroll_; }
    Node* content() const;

    // After each reload.
    Signal<> onReloaded;

    void awake() override;
    void onEnable() override;
    void lateUpdate() override;

private:
    void refresh(bool force);
    void fitContent();
    void park(TableViewCell* cell);
    void place(TableViewCell* cell, int row);
    TableViewCell* cellUnder(const Finger& f) const;
    float viewLength() const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    ScrollRect* scroll_ = nullptr;
    std::map<std::string, CellFactory> templates_;
    std::map<std::string, std::vector<TableViewCell*>> pools_;
    std::map<int, TableViewCell*> visible_;
    std::vector<float> sizes_, starts_;
    float topMargin_ = 0;
    float bottomMargin_ = 0;
    int firstShown_ = 0, lastShown_ = -1;
    float shownOffset_ = -1, shownView_ = -1;
};

}  // namespace vz::platform
