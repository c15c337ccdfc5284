#pragma once
// A cell of a recycling list (TableView): a component on the cell's root node. The list reuses
// cell objects by their reuse identifier, so a cell shows whatever row it was last given.
// Main thread only.
#include <string>

#include "platform/scene/Component.h"

namespace vz::platform {

class TableView;

class TableViewCell : public Component {
public:
    std::string reuseIdentifier;
    // Row shown now; -1 while the cell waits in the reuse pool.
    int row = -1;
    TableView* tableView = nullptr;

    // Called by the list: a finger went down on the cell; the cell was selected (tapped, or
    // selected from code); the cell was placed for its row. They do nothing unless overridden.
    virtual void SetHighlighted() {}
    virtual void SetSelected() {}
    virtual void Display() {}
};

}  // namespace vz::platform
