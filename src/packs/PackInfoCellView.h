#pragma once
// A card cell of a genre row: holds one pack card.
#include "platform/ui/TableViewCell.h"

namespace orlenti::Vesmira::comp {
class PackInfoWidget;
}

namespace vz {

class PackInfoCellView : public platform::TableViewCell {
public:
    orlenti::Vesmira::comp::PackInfoWidget* packInfoWidget = nullptr;
};

}  // namespace vz
