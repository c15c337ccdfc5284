#pragma once
// A pattern cell of the palette: the pattern's tile image, number and mark, a play mark and
// three level bars that the one-shot preview animates. A tap previews the pattern (with a short
// press animation); a hold by the finger that selected the cell drags a new tile out onto the
// grid. The cell is drawn in its group's colour (PatternCellTint). Main thread only.
#include "palette/AudioPatternSO.h"
#include "palette/OneShotPreviewCell.h"
#include "palette/PatternCellTint.h"
#include "platform/signals/Signal.h"
#include "platform/tween/Tween.h"
#include "platform/ui/TableViewCell.h"

namespace vz::platform {
class Finger;
class Node;
class Selectable;
class UIImage;
class UIText;
}  // namespace vz::platform

namespace vz {

class PatternTVCell : public platform::TableViewCell,
                      public orlenti::Vesmira::comp::TrackList::OneShotPreviewCell {
public:
    static constexpr const char* PATTERN_TV_CELL_IDENTIFIER = "PatternTVCell";

    platform::UIImage* mainImage = nullptr;
    // Empty room each side of the chip's image within its loop's length (list units).
    float chipMargin = 5;
    platform::UIText* numberText = nullptr;
    platform::UIText* markText = nullptr;
    platform::Node* playIndicator = nullptr;
    PatternCellTint tint;
    // The cell's touch selection (null: the Selectable on the node).
    platform::Selectable* selectable = nullptr;

    const orlenti::Vesmira::Packs::AudioPatternSOPtr& audioPatternSO() const override {
        return _audioPatternSO;
    }
    void setAudioPatternSO(orlenti::Vesmira::Packs::AudioPatternSOPtr pattern);
    // The colour of the shown pattern's group; the cell's look follows it.
    void setGroupColor(platform::Color color);
    const PatternCellTint::Look& look() const { return look_; }
    // The chip is drawn `width` wide (its loop's length), centred in the cell, which may be wider.
    void setChipWidth(float width);

    // Press animation, then the one-shot preview of this cell (or its stop).
    void PlayStopPattern();
    void onTap(platform::Finger& finger);
    void onHold(platform::Finger& finger);
    const platform::Tween& pressTween() const { return press_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void applyLook();

    orlenti::Vesmira::Packs::AudioPatternSOPtr _audioPatternSO;
    platform::Color groupColor_{0.5f, 0.5f, 0.55f, 1};
    PatternCellTint::Look look_;
    platform::Tween press_;
    platform::HandlerId tapId_ = 0, heldId_ = 0;
};

}  // namespace vz
