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
    // Drawn under the chip while it is lifted (null: none).
    platform::Node* shadow = nullptr;
    static constexpr float LIFT_SCALE = 1.08f;
    // A finger that moves this far up the screen before the hold is recognised wanted to drag.
    static constexpr float QUICK_DRAG_PX = 40;
    // How many times in all the quick-drag hint is given, and the preference that counts them.
    static constexpr int DRAG_HINT_TIMES = 3;
    static constexpr const char* DRAG_HINT_KEY = "dragHintCount";
    static constexpr const char* DRAG_HINT_TEXT = "Hold a loop to drag it";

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
    // Lifted (scaled up over its shadow) from the moment its hold is recognised to the finger's lift.
    bool isLifted() const { return lifted_; }
    void update() override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void applyLook();
    void lift(bool on);
    // The quick-drag hint, once per touch and DRAG_HINT_TIMES in all.
    void hintQuickDrag();
    // The touch on the cell has ended.
    void touchEnded();

    orlenti::Vesmira::Packs::AudioPatternSOPtr _audioPatternSO;
    platform::Color groupColor_{0.5f, 0.5f, 0.55f, 1};
    PatternCellTint::Look look_;
    platform::Tween press_;
    bool lifted_ = false;
    bool hinted_ = false;  // for the touch now on the cell
};

}  // namespace vz
