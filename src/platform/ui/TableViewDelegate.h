#pragma once
// What a recycling list tells its controller: a finger went down on a row (highlighted) and a
// row was tapped or selected from code (selected).
namespace vz::platform {

class TableView;

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableViewDidHighlightRow(TableView& tableView, int row) {}
    virtual void tableViewDidSelectRow(TableView& tableView, int row) {}
};

}  // namespace vz::platform
