#pragma once
// A group cell of the palette: the group's name (spaces as line breaks), its colour mark, and a
// background shown while the group is selected. Main thread only.
#include "palette/PatternsGroupSO.h"
#include "platform/core/Math.h"
#include "platform/ui/TableViewCell.h"

namespace vz::platform {
class Node;
class UIImage;
class UIText;
}  // namespace vz::platform

namespace vz {

class GroupTVCell : public platform::TableViewCell {
public:
    static constexpr const char* GROUP_TV_CELL_IDENTIFIER = "GroupTVCell";

    platform::UIText* groupNameUI = nullptr;
    platform::UIImage* groupColorIndicator = nullptr;
    platform::Node* mainImage = nullptr;
    platform::Color normalTextColor{0.6f, 0.62f, 0.7f, 1};
    platform::Color highlightedTextColor{1, 1, 1, 1};

    const orlenti::Vesmira::Packs::PatternsGroupSOPtr& patternsGroupSO() const { return _patternsGroupSO; }
    void setPatternsGroupSO(orlenti::Vesmira::Packs::PatternsGroupSOPtr group);
    bool isSelectedLook() const;

    void SetSelected() override;
    void UnsetSelected();

private:
    orlenti::Vesmira::Packs::PatternsGroupSOPtr _patternsGroupSO;
};

}  // namespace vz
