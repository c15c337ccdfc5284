#pragma once
// One genre row of the catalogue: its title over a horizontal list of pack cards.
// Main thread only.
#include <functional>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"

namespace vz::platform {
class Node;
class TableView;
class UIText;
}  // namespace vz::platform
namespace vz::wdgt {
class PackSelector;
}

namespace vz {

struct GenreData;
class PackInfoCellView;

class GenreCellView : public platform::TableViewCell, public platform::TableViewDataSource {
public:
    static constexpr const char* PACK_INFO_CELL_IDENTIFIER = "PackInfoCellView";
    using CardCellFactory = std::function<PackInfoCellView*(platform::Node* parent)>;

    platform::UIText* genreLabel = nullptr;
    platform::TableView* detailScroller = nullptr;
    CardCellFactory cardCellTemplate;
    float packInfoCellWidth = 420;
    // Shown while the row holds no pack (optional).
    platform::Node* emptyHint = nullptr;
    // The hint's text and what it says by default.
    platform::UIText* emptyHintText = nullptr;
    std::string emptyHintDefault;
    GenreData* _data = nullptr;
    wdgt::PackSelector* packSelector = nullptr;

    // Shows the row `data` (the row's own list becomes its data source and reads it).
    void setData(GenreData* data, wdgt::PackSelector* selector);

    int numberOfRowsForTableView(platform::TableView& tv) override;
    float sizeForRowInTableView(platform::TableView& tv, int row) override;
    platform::TableViewCell* cellForRowInTableView(platform::TableView& tv, int row) override;

private:
    bool registered_ = false;
};

}  // namespace vz
