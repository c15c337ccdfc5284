#pragma once
// What a recycling list asks of its controller: how many rows, how long each row is along the
// list (canvas units) and the cell that shows a row (usually a reused one,
// TableView::reusableCellForIdentifier, set up for that row).
namespace vz::platform {

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRowsForTableView(TableView& tableView) = 0;
    virtual float sizeForRowInTableView(TableView& tableView, int row) = 0;
    virtual TableViewCell* cellForRowInTableView(TableView& tableView, int row) = 0;
};

}  // namespace vz::platform
