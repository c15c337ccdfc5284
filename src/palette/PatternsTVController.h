#pragma once
// The palette's list of the selected group's patterns, each chip as wide as its loop is long
// (76 list units per bar); a cell is at least a finger wide (MIN_CELL_SIZE), so a one-bar chip
// sits in a cell wider than its drawing. Its scrolling is off while any tile is being dragged. Touches select
// the pattern cell under them so that the cell's tap and hold reach it. Main thread only.
#include <functional>

#include "palette/PatternsGroupSO.h"
#include "palette/PatternsScroller.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace vz::platform {
class Finger;
class Node;
class ScrollRect;
class TableView;
}  // namespace vz::platform

namespace vz {

class PatternTVCell;

class PatternsTVController : public platform::Component,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public orlenti::Vesmira::comp::TrackList::PatternsScroller {
public:
    static PatternsTVController* I;
    static constexpr float UNITS_PER_BAR = 76;
    // 48 dp at 1080 units wide: the narrowest cell a finger hits reliably.
    static constexpr float MIN_CELL_SIZE = 144;
    using CellFactory = std::function<PatternTVCell*(platform::Node* parent)>;

    platform::TableView* tableView = nullptr;
    CellFactory cellTemplate;
    platform::ScrollRect* myScrollRect = nullptr;

    const orlenti::Vesmira::Packs::PatternsGroupSOPtr& currentPatternsGroup() const {
        return _currentPatternsGroup;
    }
    // Shows `group` (its patterns made on first use) from the start of the list.
    void setCurrentPatternsGroup(orlenti::Vesmira::Packs::PatternsGroupSOPtr group);
    int packBarLengthInMilliseconds() const;

    void enableScrolling() override;
    void disableScrolling() override;

    int numberOfRowsForTableView(platform::TableView& tv) override;
    float sizeForRowInTableView(platform::TableView& tv, int row) override;
    // The length of row's loop in list units (76 a bar): the chip's drawn width.
    float loopSizeForRow(int row) const;
    platform::TableViewCell* cellForRowInTableView(platform::TableView& tv, int row) override;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDestroy() override;

private:
    platform::Routine startRoutine_();
    void fingerDown(platform::Finger& f);

    orlenti::Vesmira::Packs::PatternsGroupSOPtr _currentPatternsGroup;
};

}  // namespace vz
