#include "palette/PatternsTVController.h"

#include <algorithm>
#include <string>

#include "palette/PaletteHost.h"
#include "palette/PatternTVCell.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/input/Selector.h"
#include "platform/scene/Node.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TableView.h"

namespace vz {

using namespace platform;

PatternsTVController* PatternsTVController::I = nullptr;

void PatternsTVController::awake() { I = this; }

void PatternsTVController::onDestroy() {
    if (PaletteHost::I) PaletteHost::I->detachPatternsScroller(this);
    // Only the instance that still holds the pointer clears it, so a newer one set in awake is
    // kept.
    if (I == this) I = nullptr;
}

void PatternsTVController::start() { startRoutine(startRoutine_()); }

// Polls every tenth of a second, because row sizes depend on the open pack's bar length. Without a
// table view it ends and no scroller is attached.
Routine PatternsTVController::startRoutine_() {
    while (!PaletteHost::I || !PaletteHost::I->currentPack()) co_await WaitSeconds{0.1};
    if (!tableView) co_return;
    if (cellTemplate)
        tableView->registerTemplate(PatternTVCell::PATTERN_TV_CELL_IDENTIFIER,
                                    [this](Node* parent) -> TableViewCell* { return cellTemplate(parent); });
    tableView->setDelegate(this);
    tableView->setDataSource(this);
    myScrollRect = tableView->scrollRect();
    if (PaletteHost::I) PaletteHost::I->attachPatternsScroller(this);
}

void PatternsTVController::onEnable() {
    whileEnabled(Input::onFingerDown().connect([this](Finger& f) { fingerDown(f); }));
}

void PatternsTVController::fingerDown(Finger& f) {
    if (!tableView) return;
    Selector ui;
    ui.source = Selector::Source::UI;
    Selectable* s = ui.pick(f.screenPosition);
    if (!s) return;
    auto* cell = s->node().getComponent<PatternTVCell>();
    // Only a cell of this table that currently shows a row is selected.
    if (cell && cell->tableView == tableView && cell->row >= 0) s->select(f);
}

void PatternsTVController::setCurrentPatternsGroup(orlenti::Vesmira::Packs::PatternsGroupSOPtr group) {
    _currentPatternsGroup = std::move(group);
    // Made before the table is touched, so the row count it asks for includes them.
    if (_currentPatternsGroup) _currentPatternsGroup->createPatternsIfEmpty();
    if (tableView) tableView->scrollToStart();
}

int PatternsTVController::packBarLengthInMilliseconds() const {
    const auto* pack = PaletteHost::I ? PaletteHost::I->currentPack() : nullptr;
    // The fallback also keeps the divisor in sizeForRowInTableView above zero.
    return pack && pack->barLength > 0 ? pack->barLength : 1600;
}

void PatternsTVController::enableScrolling() {
    if (myScrollRect) myScrollRect->setEnabled(true);
}

void PatternsTVController::disableScrolling() {
    if (myScrollRect) myScrollRect->setEnabled(false);
}

int PatternsTVController::numberOfRowsForTableView(TableView&) {
    return _currentPatternsGroup ? static_cast<int>(_currentPatternsGroup->patterns.size()) : 0;
}

float PatternsTVController::loopSizeForRow(int row) const {
    const auto& p = _currentPatternsGroup->patterns[static_cast<size_t>(row)];
    const double seconds = p && p->audioClip ? p->audioClip->lengthSeconds() : 0;
    return static_cast<float>(seconds * 1000.0 / packBarLengthInMilliseconds() * UNITS_PER_BAR);
}

float PatternsTVController::sizeForRowInTableView(TableView&, int row) {
    return std::max(loopSizeForRow(row), MIN_CELL_SIZE);
}

TableViewCell* PatternsTVController::cellForRowInTableView(TableView& tv, int row) {
    auto* cell =
        dynamic_cast<PatternTVCell*>(tv.reusableCellForIdentifier(PatternTVCell::PATTERN_TV_CELL_IDENTIFIER));
    if (!cell) return nullptr;
    cell->node().setName("Cell " + std::to_string(row));
    cell->setGroupColor(_currentPatternsGroup->color);
    cell->setAudioPatternSO(_currentPatternsGroup->patterns[static_cast<size_t>(row)]);
    cell->setChipWidth(loopSizeForRow(row));
    return cell;
}

}  // namespace vz
