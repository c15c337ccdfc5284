#pragma once
// The palette's list of the open pack's groups: rebuilt after each pack choice with its first
// group selected; selecting a group fills the pattern list with its patterns. Main thread only.
#include <functional>

#include "palette/PatternsPackSO.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace vz::platform {
class Node;
class TableView;
}  // namespace vz::platform

namespace vz {

class GroupTVCell;
class PatternsTVController;

class GroupsTVController : public platform::Component,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
public:
    static constexpr float ROW_SIZE = 230;
    using CellFactory = std::function<GroupTVCell*(platform::Node* parent)>;

    platform::TableView* tableView = nullptr;
    CellFactory cellTemplate;
    PatternsTVController* patternsTVController = nullptr;

    GroupTVCell* selectedGroupsTVCell() const;
    void setSelectedGroupsTVCell(GroupTVCell* cell);
    // The editor screen's current pack content, or null.
    orlenti::Vesmira::Packs::PatternsPackSO* currentPack() const;

    // Waits for the pack's content, then five frames; reads the rows; selects row 0.
    platform::Routine reinitRoutine();

    int numberOfRowsForTableView(platform::TableView& tv) override;
    float sizeForRowInTableView(platform::TableView& tv, int row) override;
    platform::TableViewCell* cellForRowInTableView(platform::TableView& tv, int row) override;
    void tableViewDidSelectRow(platform::TableView& tv, int row) override;

private:
    GroupTVCell* _selectedGroupsTVCell = nullptr;
    platform::NodeRef selectedNode_;  // reads as none once the cell is gone
};

}  // namespace vz
