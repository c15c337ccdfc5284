/*
 * Shows one pattern group in a table cell: binding a group fills the name and the colour mark,
 * while selecting and unselecting switch the text colour and the background node, whose active
 * state is also what isSelectedLook reads back.
 */
#include "palette/GroupTVCell.h"

#include <algorithm>

#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"

namespace vz {

void GroupTVCell::setPatternsGroupSO(orlenti::Vesmira::Packs::PatternsGroupSOPtr group) {
    _patternsGroupSO = std::move(group);
    if (!_patternsGroupSO) return;
    if (groupNameUI) {
        std::string name = _patternsGroupSO->groupName;
        // Works on a copy, so a groupName of "Drum Loops" shows as two lines while the group keeps
        // its space.
        std::replace(name.begin(), name.end(), ' ', '\n');
        groupNameUI->text = name;
    }
    if (groupColorIndicator) groupColorIndicator->color = _patternsGroupSO->color;
}

void GroupTVCell::SetSelected() {
    if (groupNameUI) groupNameUI->color = highlightedTextColor;
    if (mainImage) mainImage->setActive(true);
}

void GroupTVCell::UnsetSelected() {
    if (groupNameUI) groupNameUI->color = normalTextColor;
    if (mainImage) mainImage->setActive(false);
}

bool GroupTVCell::isSelectedLook() const { return mainImage && mainImage->activeSelf(); }

}  // namespace vz
