/*
 * Feeds the group table from the current pack and passes the chosen group on to the pattern list.
 * reinitRoutine waits for the pack, installs this object as delegate and data source, and then
 * selects the first row. The table asks back for row count, size and cells, and reports a
 * selection through tableViewDidSelectRow, which hands the visible cell to
 * setSelectedGroupsTVCell.
 */
#include "palette/GroupsTVController.h"

#include <string>

#include "palette/GroupTVCell.h"
#include "palette/PaletteHost.h"
#include "palette/PatternsTVController.h"
#include "platform/scene/Node.h"
#include "platform/ui/TableView.h"

namespace vz {

using orlenti::Vesmira::Packs::PatternsPackSO;

GroupTVCell* GroupsTVController::selectedGroupsTVCell() const {
    // The raw pointer is handed out only while selectedNode_ still finds the cell's node, so a
    // destroyed cell reads as no selection instead of a dangling pointer.
    return selectedNode_.get() ? _selectedGroupsTVCell : nullptr;
}

PatternsPackSO* GroupsTVController::currentPack() const {
    return PaletteHost::I ? PaletteHost::I->currentPack() : nullptr;
}

platform::Routine GroupsTVController::reinitRoutine() {
    while (!currentPack() || currentPack()->notLoaded) co_await platform::NextFrame{};
    co_await platform::WaitFrames{5};
    if (!tableView) co_return;
    if (cellTemplate)
        tableView->registerTemplate(
            GroupTVCell::GROUP_TV_CELL_IDENTIFIER,
            [this](platform::Node* parent) -> platform::TableViewCell* { return cellTemplate(parent); });
    tableView->setDelegate(this);
    tableView->setDataSource(this);
    co_await platform::NextFrame{};
    tableView->selectRow(0);
}

int GroupsTVController::numberOfRowsForTableView(platform::TableView&) {
    const PatternsPackSO* pack = currentPack();
    return pack ? static_cast<int>(pack->groups.size()) : 0;
}

float GroupsTVController::sizeForRowInTableView(platform::TableView&, int) { return ROW_SIZE; }

platform::TableViewCell* GroupsTVController::cellForRowInTableView(platform::TableView& tv, int row) {
    auto* cell =
        dynamic_cast<GroupTVCell*>(tv.reusableCellForIdentifier(GroupTVCell::GROUP_TV_CELL_IDENTIFIER));
    if (!cell) return nullptr;
    cell->node().setName("Cell " + std::to_string(row));
    cell->setPatternsGroupSO(currentPack()->groups[static_cast<size_t>(row)]);
    return cell;
}

void GroupsTVController::tableViewDidSelectRow(platform::TableView& tv, int row) {
    setSelectedGroupsTVCell(dynamic_cast<GroupTVCell*>(tv.visibleCellForRow(row)));
}

void GroupsTVController::setSelectedGroupsTVCell(GroupTVCell* cell) {
    // A row with no visible cell arrives as null and leaves the earlier selection in place.
    if (!cell) return;
    // Unselecting comes before selecting, so choosing the same cell again still ends with it
    // highlighted.
    if (GroupTVCell* old = selectedGroupsTVCell()) old->UnsetSelected();
    _selectedGroupsTVCell = cell;
    selectedNode_ = &cell->node();
    cell->SetSelected();
    if (patternsTVController) {
        // The group has to be set before reloadData, or the reload would still read the previous
        // group.
        patternsTVController->setCurrentPatternsGroup(cell->patternsGroupSO());
        if (patternsTVController->tableView) patternsTVController->tableView->reloadData();
    }
    if (PaletteHost::I) {
        PaletteHost::I->stopOneShot();
        PaletteHost::I->forceEnablingPatternsScroller();
    }
}

}  // namespace vz
