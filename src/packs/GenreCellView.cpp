#include "packs/GenreCellView.h"

#include <string>

#include "packs/GenreData.h"
#include "packs/PackInfoCellView.h"
#include "packs/PackInfoWidget.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/TableView.h"

namespace vz {

void GenreCellView::setData(GenreData* data, wdgt::PackSelector* selector) {
    const bool other = data != _data;
    _data = data;
    packSelector = selector;
    if (genreLabel) genreLabel->text = data ? data->genre : std::string();
    if (emptyHint) emptyHint->setActive(data && data->packInfos.empty());
    if (emptyHintText)
        emptyHintText->text = data && !data->emptyText.empty() ? data->emptyText : emptyHintDefault;
    if (!detailScroller) return;
    if (!registered_ && cardCellTemplate) {
        registered_ = true;
        detailScroller->registerTemplate(
            PACK_INFO_CELL_IDENTIFIER,
            [this](platform::Node* parent) -> platform::TableViewCell* { return cardCellTemplate(parent); });
    }
    detailScroller->setDataSource(this);
    // A recycled row showing another genre starts at its first card.
    if (other) detailScroller->scrollToStart();
}

int GenreCellView::numberOfRowsForTableView(platform::TableView&) {
    return _data ? static_cast<int>(_data->packInfos.size()) : 0;
}

float GenreCellView::sizeForRowInTableView(platform::TableView&, int) { return packInfoCellWidth; }

platform::TableViewCell* GenreCellView::cellForRowInTableView(platform::TableView& tv, int column) {
    auto* cell = dynamic_cast<PackInfoCellView*>(tv.reusableCellForIdentifier(PACK_INFO_CELL_IDENTIFIER));
    if (!cell) return nullptr;
    cell->node().setName("PackInfoCell " + std::to_string(column));
    if (cell->packInfoWidget) {
        // column must be below the count from numberOfRowsForTableView, which is 0 while _data is
        // null.
        cell->packInfoWidget->setPackInfo(_data->packInfos[static_cast<size_t>(column)]);
        cell->packInfoWidget->packSelector = packSelector;
    }
    return cell;
}

}  // namespace vz
