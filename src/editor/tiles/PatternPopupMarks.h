#pragma once
// Marks on the grid that tie the pattern popup to its tile: while the popup is open its tile is
// outlined; a copy made by the popup's copy action floats outlined, with a "drag to place" hint
// over it, until a finger picks it up (or it goes). Looks only: what the popup and the copy
// do stays the grid's. Main thread only.
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Drawable.h"
#include "platform/scene/Node.h"
#include "platform/signals/Signal.h"

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;
class TrackList;

class PatternPopupMarks : public vz::platform::Drawable {
public:
    static constexpr const char* kCopyHint = "drag to place";

    // The grid whose popup and copies it marks (made before it, living as long as it).
    explicit PatternPopupMarks(TrackList& grid) : grid_(grid) {}

    vz::platform::Color outlineColor{1, 1, 1, 0.95f};
    vz::platform::Color hintBackground = vz::platform::Color::rgba8(64, 70, 92, 240);
    vz::platform::Color hintTextColor{1, 1, 1, 1};
    float outlineCanvasUnits = 9;    // thickness at the reference canvas (3 dp)
    float hintTextCanvasUnits = 36;  // 12 sp

    // The tile of the open pattern popup, or null.
    AudioPatternTilePresenter05f* markedTile() const;
    // Copies that have not been picked up yet, oldest first.
    std::vector<AudioPatternTilePresenter05f*> copiesAwaitingDrag() const;

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;
    vz::platform::Rect worldBounds() const override;
    void draw(vz::platform::Renderer& r, const vz::platform::DrawContext& ctx) override;

private:
    // The bar's rectangle on the screen as drawn, or empty.
    static vz::platform::Rect barPx(const AudioPatternTilePresenter05f& tile,
                                    const vz::platform::DrawContext& ctx);

    std::vector<vz::platform::NodeRef> copies_;
    TrackList& grid_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
